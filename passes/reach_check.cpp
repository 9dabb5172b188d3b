#include "passes/reach_check.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

namespace {

// Forms are counted in 32 bits and their addresses are the listing's 32-bit ones: a large
// program has tens of thousands of forms, and the check's tables are held beside the listing.
using Index = std::uint32_t;

// Growth of the placeholders in listing-address order, with prefix sums in O(log n).
class GrowthTree {
 public:
  explicit GrowthTree(std::size_t size) : sums_(size + 1, 0) {}
  void Add(std::size_t position, std::int64_t growth) {
    for (std::size_t i = position + 1; i < sums_.size(); i += i & (~i + 1)) sums_[i] += growth;
  }
  // Growth of the placeholders at positions below `end`.
  std::int64_t Before(std::size_t end) const {
    std::int64_t sum = 0;
    for (std::size_t i = end; i > 0; i -= i & (~i + 1)) sum += sums_[i];
    return sum;
  }

 private:
  std::vector<std::int64_t> sums_;
};

// The next longer form: a STATUS test pair that does not fold stays as the program holds it.
PlaceholderForm Lengthened(const PlacedForm& placed) {
  return placed.statusTestPair ? PlaceholderForm::SkipAndBra : LongerForm(placed.form);
}

bool Within(std::int64_t offset, std::int64_t back, std::int64_t forward) {
  return offset >= back && offset <= forward;
}

// CALL, GOTO and skip + GOTO reach the whole program memory.
bool Absolute(PlaceholderForm form) { return LongerForm(form) == form; }

class ReachCheck {
 public:
  explicit ReachCheck(std::vector<PlacedForm>& forms) : forms_(forms), tree_(0) {
    if (forms_.size() > UINT32_MAX) throw std::length_error("too many placeholders");
    for (Index i = 0; i < forms_.size(); ++i)
      if (forms_[i].address >= 0) order_.push_back(i);
    std::stable_sort(order_.begin(), order_.end(),
                     [&](Index a, Index b) { return forms_[a].address < forms_[b].address; });
    position_.assign(forms_.size(), 0);
    addresses_.reserve(order_.size());
    tree_ = GrowthTree(order_.size());
    for (Index k = 0; k < order_.size(); ++k) {
      position_[order_[k]] = k;
      addresses_.push_back(forms_[order_[k]].address);
      tree_.Add(k, FormGrowth(forms_[order_[k]], forms_[order_[k]].form));
    }
    for (const Index i : order_)
      if (Checked(forms_[i])) relative_.push_back(i);
    relativeAddresses_.reserve(relative_.size());
    for (const Index i : relative_) relativeAddresses_.push_back(forms_[i].address);
  }

  // Sizes only grow, and a form grows at most twice, so this ends. After the first round the
  // work stays proportional to the forms whose span holds a lengthening.
  ReachCheckOutcome Run() {
    ReachCheckOutcome outcome;
    std::vector<Index> due(relative_.size());  // positions in relative_, ascending
    for (Index k = 0; k < due.size(); ++k) due[k] = k;
    std::int64_t window = 0;
    while (!due.empty()) {
      ++outcome.rounds;
      std::vector<std::int64_t> grownAt;  // ascending, as the round goes
      for (const Index k : due) {
        const std::size_t steps = LengthenUntilItReaches(relative_[k]);
        outcome.lengthened += steps;
        if (steps > 0) grownAt.push_back(relativeAddresses_[k]);
      }
      // After the first round every form still relative reaches its label, so none spans more
      // than the PIC18's reach, however far its label lay when the forms were handed over.
      if (outcome.rounds == 1) window = LongestSpan();
      due = FormsAround(grownAt, window);
    }
    return outcome;
  }

 private:
  bool Checked(const PlacedForm& placed) const {
    return !placed.fixed && placed.address >= 0 && !Absolute(placed.form);
  }

  // Lengthens form `i` step by step until it reaches its label from where it stands now;
  // returns the steps taken.
  std::size_t LengthenUntilItReaches(std::size_t i) {
    PlacedForm& placed = forms_[i];
    std::size_t steps = 0;
    for (; Checked(placed) && !Reaches(placed); ++steps) {
      const PlaceholderForm longer = Lengthened(placed);
      tree_.Add(position_[i], FormGrowth(placed, longer) - FormGrowth(placed, placed.form));
      placed.form = longer;
      placed.fixed = placed.statusTestPair;
    }
    return steps;
  }

  // A form's reach depends only on the growth between it and its label, so growth at an
  // address matters only to the relative forms no further from it than their own span.
  std::int64_t LongestSpan() const {
    std::int64_t longest = 0;
    for (const Index i : relative_) {
      if (!Checked(forms_[i])) continue;
      const std::int64_t span = static_cast<std::int64_t>(forms_[i].target) - forms_[i].address;
      longest = std::max(longest, span < 0 ? -span : span);
    }
    return longest;
  }

  // The forms still relative whose span holds an address where a form grew (ascending), each
  // once, as positions in relative_, ascending. Only forms within `window` of such an address
  // can hold it.
  std::vector<Index> FormsAround(const std::vector<std::int64_t>& grownAt, std::int64_t window) const {
    std::vector<Index> around;
    Index k = 0;
    for (const std::int64_t address : grownAt) {
      k = std::max(k, FirstRelativeAtOrAbove(address - window));
      for (const Index end = FirstRelativeAtOrAbove(address + window + 1); k < end; ++k)
        if (Checked(forms_[relative_[k]]) && SpanHoldsAny(forms_[relative_[k]], grownAt)) around.push_back(k);
    }
    return around;
  }

  // Growth at an address moves everything above it: it changes the distance from a form to
  // its label when it lies at or above the lower of the two and below the higher.
  static bool SpanHoldsAny(const PlacedForm& placed, const std::vector<std::int64_t>& addresses) {
    const std::int64_t low = std::min<std::int64_t>(placed.address, placed.target);
    const std::int64_t high = std::max<std::int64_t>(placed.address, placed.target);
    const auto first = std::lower_bound(addresses.begin(), addresses.end(), low);
    return first != addresses.end() && *first < high;
  }

  Index FirstRelativeAtOrAbove(std::int64_t address) const {
    return static_cast<Index>(std::lower_bound(relativeAddresses_.begin(), relativeAddresses_.end(), address) -
                              relativeAddresses_.begin());
  }

  Index FirstAtOrAbove(std::int64_t address) const {
    return static_cast<Index>(std::lower_bound(addresses_.begin(), addresses_.end(), address) - addresses_.begin());
  }

  // Where an instruction or label at a listing address ends up once the placeholders before
  // it have grown (a label at a placeholder's own address stands before it).
  std::int64_t FinalAddress(std::int64_t address) const { return address + tree_.Before(FirstAtOrAbove(address)); }

  // A skip instruction skips exactly one instruction, however many words that one has; what
  // lies between the skip and its label must therefore still be written as one instruction.
  bool SkipsOneInstruction(const PlacedForm& placed) const {
    const Index end = FirstAtOrAbove(placed.target);
    for (Index k = FirstAtOrAbove(static_cast<std::int64_t>(placed.address) + 1); k < end; ++k)
      if (FormInstructions(forms_[order_[k]].form) != 1) return false;
    return true;
  }

  bool Reaches(const PlacedForm& placed) const {
    const std::int64_t start = FinalAddress(placed.address);
    const std::int64_t label = FinalAddress(placed.target);
    // A pair folds where its skip stood; the digit carry's canonical pair asks the same reach.
    if (placed.statusTestPair) return Within(label - start, BranchReachBack, BranchReachForward);
    switch (placed.form) {
      case PlaceholderForm::RelativeCall:
      case PlaceholderForm::RelativeJump:
        return Within(label - start, BraReachBack, BraReachForward);
      case PlaceholderForm::ConditionalBranch:
        return Within(label - start, BranchReachBack, BranchReachForward);
      case PlaceholderForm::DigitCarrySkipAndBra:
      case PlaceholderForm::SkipAndBra:
        // The BRA is the second instruction, one word after the skip.
        return Within(label - (start + WordBytes), BraReachBack, BraReachForward);
      case PlaceholderForm::SingleSkip:
        return SkipsOneInstruction(placed);
      default:
        return true;
    }
  }

  std::vector<PlacedForm>& forms_;
  std::vector<Index> order_;     // indices of forms_ with an address, by listing address
  std::vector<Index> position_;  // index of forms_ -> its position in order_
  std::vector<std::int32_t> addresses_;
  std::vector<Index> relative_;  // indices of the forms checked at the start, by listing address
  std::vector<std::int32_t> relativeAddresses_;
  GrowthTree tree_;
};

}  // namespace

std::int32_t FormGrowth(const PlacedForm& placed, PlaceholderForm form) {
  return FormBytes(form) - (placed.statusTestPair ? 2 : 1) * WordBytes;
}

ReachCheckOutcome LengthenFormsOutOfReach(std::vector<PlacedForm>& forms) { return ReachCheck(forms).Run(); }
