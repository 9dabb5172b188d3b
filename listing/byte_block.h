#pragma once
// Sixteen bytes at a time, in the compiler's portable vector type (SSE2 on x86-64): every line
// of every listing and source is upper-cased, searched for quotes and measured for its object
// code at least once.
#include <cstddef>
#include <cstdint>
#include <cstring>

constexpr std::size_t BlockSize = 16;
using Block = unsigned char __attribute__((vector_size(BlockSize)));

inline Block LoadBlock(const char* bytes) {
  Block block;
  std::memcpy(&block, bytes, BlockSize);
  return block;
}

inline void StoreBlock(char* bytes, Block block) { std::memcpy(bytes, &block, BlockSize); }

// A comparison's result as a block: 0xFF in each lane where it holds, 0 elsewhere.
template <typename Comparison>
Block Lanes(Comparison comparison) {
  return reinterpret_cast<Block>(comparison);
}

// The lanes of such a result as two 64-bit halves, eight bits a lane.
struct LaneHalves {
  std::uint64_t low;
  std::uint64_t high;
};
inline LaneHalves Halves(Block lanes) {
  LaneHalves halves;
  std::memcpy(&halves, &lanes, BlockSize);
  return halves;
}
