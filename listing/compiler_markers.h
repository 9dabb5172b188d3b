#pragma once
// The marker comments the compiler leaves in its source, and so in the listing.
#include <string_view>

// A block of the user's own inline assembler: written as it stands, never optimised.
constexpr std::string_view InlineBlockStart = ";[S@I@ASM]";
constexpr std::string_view InlineBlockEnd = ";[E@I@ASM]";

// Placeholders whose form the optimiser chooses by distance.
constexpr std::string_view CallPlaceholder = "NOP;@USE@_CALL";
constexpr std::string_view JumpPlaceholder = "NOP;@USE@_GOTO";
constexpr std::string_view BitTestPlaceholder = "NOP;@USE@_TGOTO";
// Every placeholder's text begins with one of these: the markers above, or a bracketed one
// that names its instruction ("NOP;[CALL@]" to "NOP;[BNC@]").
constexpr std::string_view ChosenFormPlaceholderStart = "NOP;@USE@_";
constexpr std::string_view NamedFormPlaceholderStart = "NOP;[";

// Listing markers: compiler comment blocks, and the variable listing's bounds.
constexpr std::string_view CommentBlockStart = ";[START@OF@BLOCK]";
constexpr std::string_view CommentBlockEnd = ";[END@OF@BLOCK]";
constexpr std::string_view DeleteBlockStart = ";[START@OF@DELETE@BLOCKL]";
constexpr std::string_view DeleteBlockEnd = ";[END@OF@DELETE@BLOCKL]";
constexpr std::string_view AsmEnd = "ASM@END@";
constexpr std::string_view VariableListingStart = ";[VARIABLE LISTING]";
constexpr std::string_view VariableListingEnd = ";[END LISTING]";
