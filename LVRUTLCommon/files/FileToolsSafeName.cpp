// The safe-file-name conversion: an ordered table of replacements, each run over the whole text
// that the ones before it produced.
#include "LVRUTLCommon/files/LVRUTLFileTools.h"

namespace {

struct Replacement {
    const char* what;
    const char* by;
};

// The order matters: the two-letter operators go before their single letters, and no
// replacement text holds a character that a later row replaces.
constexpr Replacement kReplacements[] = {
    {"\\", "_"}, {"/", "_"},     {":", "_"},     {"*", "_"},    {"?", "_"},    {"\"", "_"},
    {"|", "_"},  {">=", "_ge_"}, {"<=", "_le_"}, {">", "_gt_"}, {"<", "_lt_"}, {"=", "_eq_"},
};

}  // namespace

ZURUnicodeString LVRUTLFileTools::ConvertToSafeFileName(const ZURUnicodeString& name) {
    ZURUnicodeString safe = name;
    for (const Replacement& replacement : kReplacements) {
        safe.ReplaceAll(replacement.what, replacement.by);
    }
    return safe;
}
