#pragma once
// Keeping a modal dialog's content inside it whatever the font size.
//
// A dialog's size follows the UI scale while its text follows the font pixel
// size times the UI scale, so at large font sizes labels and button rows
// outgrow the size rule. Two measures keep everything visible:
//   - a labelled field is narrowed so that its label still fits to its right
//     (at the usual sizes the field keeps ImGui's default width);
//   - the dispatch grows a dialog to what its content took in the previous
//     frame (a popup's first frame is measured unseen, so it never shows
//     clipped), never beyond the editor's window.
#include <imgui.h>
#include <initializer_list>

namespace dialoglayout {

// Width for fields followed by the widest of `labels`: `preferred`, or less
// when that label would otherwise reach past the content region's right edge.
float widthBesideLabels(float preferred, std::initializer_list<const char*> labels);

// widthBesideLabels for a single field and its `label`.
float widthBeforeLabel(float preferred, const char* label);

// Pushes one width for the labelled fields that follow: ImGui's default item
// width, narrowed so that the widest of `labels` fits beside its field. Pops
// it again when the scope ends.
class FieldWidth {
public:
    explicit FieldWidth(std::initializer_list<const char*> labels);
    ~FieldWidth();
    FieldWidth(const FieldWidth&) = delete;
    FieldWidth& operator=(const FieldWidth&) = delete;
};

// A button size of at least `minimum` that still shows `label` whole.
ImVec2 buttonSizeAtLeast(const char* label, ImVec2 minimum);

// The size to give the popup `name` this frame: `ruleSize`, grown to hold
// the content it drew last frame when `shownLastFrame`, and at most `limit`.
ImVec2 grownToContent(const char* name, ImVec2 ruleSize, bool shownLastFrame, ImVec2 limit);

} // namespace dialoglayout
