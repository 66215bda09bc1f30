/*
 * Keeps the undo steps in one deque split by `present`, and tracks which position matches the
 * saved file. push and extendNewest add or grow the newest step, undo and redo move `present`, and
 * dropOldest trims the front. `total` has to follow every change in a command's size, or the
 * budget test goes wrong.
 */
#include "scene/History.h"

bool History::extendNewest(const std::function<bool(Command&)>& update) {
    if (sealed || present != commands.size() || present == 0)
        return false;
    Command& newest = *commands.back();
    // Measured before the update so the old size can be swapped for the new: a total of 1000 with
    // a step growing from 200 to 260 becomes 1060.
    const std::size_t before = newest.bytes();
    if (!update(newest))
        return false;
    ++changes;
    total = total - before + newest.bytes();
    if (cleanReachable && clean == present)
        cleanReachable = false;
    return true;
}

void History::push(std::unique_ptr<Command> command) {
    if (!command)
        return;
    ++changes;
    if (!sealed && present == commands.size() && present > 0) {
        Command& newest = *commands.back();
        const std::size_t before = newest.bytes();
        if (newest.merge(*command)) {
            total = total - before + newest.bytes();
            // The saved state was the one this step led to, which is gone now.
            if (cleanReachable && clean == present)
                cleanReachable = false;
            return;
        }
    }
    while (commands.size() > present) {
        total -= commands.back()->bytes();
        commands.pop_back();
    }
    if (cleanReachable && clean > present)
        cleanReachable = false; // the saved state was among the dropped redo steps
    total += command->bytes();
    commands.push_back(std::move(command));
    ++present;
    sealed = false;
    dropOldest();
}

void History::dropOldest() {
    // Over the budget the oldest steps go first; the newest step always stays.
    while (total > budget && commands.size() > 1) {
        total -= commands.front()->bytes();
        commands.pop_front();
        // Positions shift down with the front gone, so a clean position of 3 becomes 2. Position 0
        // was the state before the dropped step, which undo can no longer reach.
        --present;
        if (clean == 0)
            cleanReachable = false;
        else
            --clean;
    }
}

std::string History::undoText() const { return canUndo() ? commands[present - 1]->text() : std::string(); }

std::string History::redoText() const { return canRedo() ? commands[present]->text() : std::string(); }

Command* History::undo(EditableLevel& scene) {
    // Comes before the test, so a request with nothing to undo still ends the gesture.
    sealed = true;
    if (!canUndo())
        return nullptr;
    Command* command = commands[--present].get();
    command->undo(scene);
    ++changes;
    return command;
}

Command* History::redo(EditableLevel& scene) {
    sealed = true;
    if (!canRedo())
        return nullptr;
    Command* command = commands[present++].get();
    command->redo(scene);
    ++changes;
    return command;
}

void History::markClean() {
    clean = present;
    cleanReachable = true;
    // Keeps the next push from merging into the step that leads to the saved state.
    sealed = true;
}

void History::clear() {
    commands.clear();
    present = clean = 0;
    cleanReachable = true;
    sealed = true;
    total = 0;
    // The count goes on rising instead of restarting, so a reader comparing it with an earlier
    // value notices the clearing.
    ++changes;
}
