#pragma once
// What reading a project file left out or changed, line by line, and the
// files outside the level's root folder it names (not opened). The editor shows it when a
// level opens (the "Level report" dialog: every line of the report, in file
// order), and keeps a copy of the file before the first save over it when
// anything of it would be lost.
//
// Whatever the reader changes or drops adds one note where it happens:
//     report.note(line.line, "item \"twin\" is named \"twin_1\": the name was taken", true);
// `dropped` says whether the next save would write something other than what
// the file holds (then the file is kept as "<level>.orn.bak"); a note that
// only informs (a file outside the root, kept named but not opened) passes false.
#include <cstddef>
#include <string>
#include <vector>

struct LoadNote {
    std::size_t line = 0; // line of the project file (1 = the first); 0 for the file as a whole
    std::string text;     // what was not read or was changed, and why
    bool dropped = true;  // the next save would not write back what the file holds
};

struct LoadReport {
    // Nothing was read (the file is not a project file of this version, or
    // cannot be read at all): the scene is unchanged and the level must not be
    // opened, or its first save would replace the file with an empty level.
    bool refused = false;
    std::string refusal;
    std::vector<LoadNote> notes;
    // The file as read, kept while a note drops something: the copy saved
    // beside it before it is first replaced.
    std::string original;

    void note(std::size_t line, const std::string& text, bool dropped = true) {
        notes.push_back(LoadNote{line, text, dropped});
    }
    bool empty() const { return !refused && notes.empty(); }
    bool dropsData() const {
        for (const LoadNote& n : notes)
            if (n.dropped)
                return true;
        return false;
    }
    // One text per note, in file order: "line 7: ...".
    std::vector<std::string> lines() const;
};
