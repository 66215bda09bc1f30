#pragma once
// Window-free pieces of the dialogs: sizes and texts computed from data.
#include "app/EditorState.h"
#include <SFML/System/Vector2.hpp>
#include <array>
#include <string>

namespace orn {

// The "Unknown file" dialog's message: the window title, a space, "cannot
// open this file." ("ORN v.1.3.1 cannot open this file.").
std::string unknownFileText();

// Size of the "Shader error" dialog at UI scale 1: width 7 * L + 40 and
// height 15 * N + 50, where N counts the line feeds of `text` and L is the
// length of its longest line that is ended by a line feed.
sf::Vector2f shaderErrorDialogSize(const std::string& text);

// Size of the modal dialog of EditorState `state` at UI scale 1 (the "Shader
// error" dialog depends on its text); (0, 0) for states without a fixed size.
sf::Vector2f dialogBaseSize(EditorStateValue state, const std::string& shaderErrorText);

// The red line of a dialog whose file could not be written:
// "<name>" could not be written: <reason>.
std::string writeFailureMessage(const std::string& name, const std::string& reason);

// The update notice's text for the running and the latest version.
std::string updateNoticeText(const std::array<int, 3>& running, const std::array<int, 3>& latest,
                             const std::string& about);

// What "Recover level" says: when the unsaved work and the saved file were
// written (either time may be unknown: empty).
std::string recoveryOfferText(const std::string& recoveryTime, const std::string& projectTime);

} // namespace orn
