#pragma once
// The editor of one custom-property list (ImGui): the rows of an item's or
// marker's own properties and the defaults of its type it does not override
// (greyed; editing one overrides it, "Reset" takes an override back), of the
// level's properties, or of a type's defaults; each row with the widget of
// its type, its name (Enter renames), up / down and remove; and a row that
// adds a property of a chosen name and type. Every change is a LevelEdits
// edit: a dragged value is one step.
#include <string>

#include "scene/LevelEdits.h"

namespace propertyui {

void propertyList(LevelEdits& edits, const PropertyOwner& owner, const std::string& levelFolder);

// The "Type" combo of an item or marker: none or one of the level's types.
void typeCombo(LevelEdits& edits, const std::string& item);

} // namespace propertyui
