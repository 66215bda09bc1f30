/*
 * Builds the shortcut table once, on first call, from included rows.
 */
#include "app/KeyTable.h"

namespace orn {

const std::vector<KeyBinding>& keyTable() {
    static const std::vector<KeyBinding> table = {
#include "KeyTable.inc"
    };
    return table;
}

} // namespace orn
