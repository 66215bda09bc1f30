/*
 * Turns plain data into the sizes and messages that dialogs show, with no window involved. A
 * dialog state is mapped to its unscaled size through one switch, and only the shader error state
 * needs more input, because its size is measured from the error text. The message builders join
 * their arguments into finished sentences and keep no state, so they can be called in any order.
 */
#include "app/DialogText.h"

#include <algorithm>

#include "app/EditorState.h"
#include "app/Names.h"

namespace orn {

// One pass finds the number of line feeds and the longest line that ends in one. For "ab\nabcd\n"
// that is 2 feeds and a longest line of 4, so the size is 7 * 4 + 40 = 68 by 15 * 2 + 50 = 80.
sf::Vector2f shaderErrorDialogSize(const std::string& text) {
    std::size_t lineFeeds = 0;
    std::size_t longest = 0;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n')
            continue;
        ++lineFeeds;
        // Measured before lineStart moves on; the length leaves out the line feed itself.
        longest = std::max(longest, i - lineStart);
        lineStart = i + 1;
    }
    return sf::Vector2f(7.f * static_cast<float>(longest) + 40.f, 15.f * static_cast<float>(lineFeeds) + 50.f);
}

// StateNone and StateOpen have no case and get (0, 0) from the default, as would a new state added
// without a case here.
sf::Vector2f dialogBaseSize(EditorStateValue state, const std::string& shaderErrorText) {
    switch (state) {
    case StateAddItem: return {500.f, 200.f};
    case StateSave: return {300.f, 140.f};
    case StateSettings: return {500.f, 300.f};
    case StateNewObject: return {500.f, 180.f};
    case StateUnknownFile: return {300.f, 100.f};
    case StateSetOrigin: return {500.f, 500.f};
    case StateSetup: return {500.f * 1.3f, 300.f * 1.3f};
    case StateShaderImage: return {400.f, 150.f};
    case StateShaderError: return shaderErrorDialogSize(shaderErrorText);
    case StateAbout: return {430.f, 140.f};
    case StateExport: return {400.f, 120.f};
    case StateImport:
    case StateImportDropped: return {400.f, 120.f};
    case StateAddExternal: return {500.f, 140.f};
    case StateUpdate: return {430.f, 200.f};
    case StateImportTmx: return {560.f, 380.f};
    case StateLoadReport: return {560.f, 300.f};
    case StateExportTmx:
    case StateExportAllTmx: return {480.f, 120.f};
    case StateRecover: return {460.f, 150.f};
    case StateOpenLevel: return {640.f, 440.f};
    case StateNewLevel: return {520.f, 170.f};
    case StateShortcuts: return {720.f, 520.f};
    case StateLevelInUse: return {460.f, 130.f};
    case StateDiskChanged: return {460.f, 150.f};
    case StateTypes: return {560.f, 460.f};
    case StateAddFiles: return {640.f, 440.f};
    case StateOpeningLevel: return {520.f, 125.f};
    case StateCopyFiles: return {520.f, 200.f};
    default: return {0.f, 0.f};
    }
}

std::string unknownFileText() { return WindowTitle + " cannot open this file."; }

// The closing full stop is added here, so a reason should come without one. The parentheses
// matter: + binds tighter than ?:.
std::string writeFailureMessage(const std::string& name, const std::string& reason) {
    return "\"" + name + "\" could not be written: " + (reason.empty() ? "unknown reason" : reason) + ".";
}

std::string updateNoticeText(const std::array<int, 3>& running, const std::array<int, 3>& latest,
                             const std::string& about) {
    // Joins the three numbers with dots: {1, 3, 1} becomes "1.3.1".
    auto version = [](const std::array<int, 3>& v) {
        return std::to_string(v[0]) + "." + std::to_string(v[1]) + "." + std::to_string(v[2]);
    };
    return "New ORN update available!\nYour version:" + version(running) + "\nLatest version:" + version(latest) +
           "\nAbout:" + about;
}

std::string recoveryOfferText(const std::string& recoveryTime, const std::string& projectTime) {
    const std::string unsaved = recoveryTime.empty() ? "an earlier run" : recoveryTime;
    const std::string saved =
        projectTime.empty() ? "This level has never been saved." : "Its saved file is from " + projectTime + ".";
    return "This level has unsaved work from " + unsaved + " that its saved file does not hold. " + saved;
}

} // namespace orn
