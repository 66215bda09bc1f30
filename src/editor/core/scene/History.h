#pragma once
// History: the undo history of one level.
//
// Every change of the level is one Command with redo() and undo() and a
// short text for the Edit menu ("Move tree2"). A command holds only what it
// changed (the values before and after, the cells a stroke touched), never a
// copy of the level. The history is a stack with a present position:
// commands before it can be undone, commands after it redone; a new command
// drops the ones after it.
//
// A continuous gesture (a gizmo drag, a value dragged in the Properties
// panel) arrives as many small changes of one kind: a command that says it
// continues the newest one is merged into it until the history is sealed
// (the editor seals it whenever no gesture is under way).
//
// The saved state is the "clean" position: the level differs from its file
// whenever the present position is not the clean one. Memory is bounded, not
// the number of steps: the oldest commands are dropped while the history holds
// more than its budget (256 MiB), which keeps thousands of ordinary steps and
// at least 200 strokes over a whole 500 x 500 map.
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <string>

class EditableLevel;

class Command {
public:
    virtual ~Command() = default;
    virtual void undo(EditableLevel& scene) = 0;
    virtual void redo(EditableLevel& scene) = 0;
    // The menu text: "Move tree2".
    virtual std::string text() const = 0;
    // Bytes this command keeps (its data and the object itself).
    virtual std::size_t bytes() const = 0;
    // The item to show selected after the command was undone or redone
    // (empty: leave the selection alone).
    virtual std::string focus(bool undone) const = 0;
    // The tile map whose tiles this step changes (a paint stroke, a fill, a
    // replace, a shift, a new map size, an import); empty for any other step.
    virtual std::string tileMap() const { return std::string(); }
    // Takes `next` into this command when `next` continues the same gesture
    // on the same thing (this keeps its "before", takes next's "after").
    virtual bool merge(Command& next) {
        (void)next;
        return false;
    }
};

class History {
public:
    static constexpr std::size_t DefaultBudget = 256u << 20; // 256 MiB

    // Adds a command that has already been carried out. It is merged into the
    // newest command when the history is not sealed and that command takes
    // it; otherwise the redo steps are dropped and it becomes the newest step.
    void push(std::unique_ptr<Command> command);

    // Lets the newest step take the next part of its gesture in place, when a
    // push would merge into it: `update` changes the newest command and says
    // whether it did. Saves making (and merging) a new command each frame of
    // a drag of thousands of items. False when there is no such step or
    // `update` declined; the caller then pushes a command.
    bool extendNewest(const std::function<bool(Command&)>& update);

    bool canUndo() const { return present > 0; }
    bool canRedo() const { return present < commands.size(); }
    std::string undoText() const;
    std::string redoText() const;
    // Undoes / redoes one step; the step is returned (null when there was
    // none). The history is sealed afterwards.
    Command* undo(EditableLevel& scene);
    Command* redo(EditableLevel& scene);

    // The gesture under way has ended: the next command starts a new step.
    void seal() { sealed = true; }

    // The level now equals its saved file.
    void markClean();
    // The level differs from any state this history can reach (a recovered
    // level the user has not saved yet).
    void markNeverClean() { cleanReachable = false; }
    bool isClean() const { return cleanReachable && clean == present; }

    // Forgets every step; the present state is the clean one.
    void clear();

    std::size_t size() const { return commands.size(); }
    std::size_t position() const { return present; }
    std::size_t bytes() const { return total; }
    const Command* at(std::size_t i) const { return commands[i].get(); }
    // The step undo / redo would take next (null when none).
    const Command* nextUndo() const { return present > 0 ? commands[present - 1].get() : nullptr; }
    const Command* nextRedo() const { return present < commands.size() ? commands[present].get() : nullptr; }
    // Counts every change of the level, undo and redo included: a reader
    // (autosave) knows the level changed since it last looked.
    unsigned long long changeCount() const { return changes; }

    std::size_t budget = DefaultBudget;

private:
    void dropOldest();

    std::deque<std::unique_ptr<Command>> commands;
    std::size_t present = 0; // commands [0, present) are done
    std::size_t clean = 0;
    bool cleanReachable = true;
    bool sealed = true;
    std::size_t total = 0;
    unsigned long long changes = 0;
};
