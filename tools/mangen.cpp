// Writes the command-line sections of the manual page from the parser's own
// description (app/core/CommandLine.h), for cmake/ManPage.cmake:
//   orn_mangen SYNOPSIS.troff SECTIONS.troff
#include <fstream>
#include <iostream>

#include "app/CommandLine.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: orn_mangen SYNOPSIS-FILE SECTIONS-FILE\n";
        return 2;
    }
    std::ofstream synopsis(argv[1], std::ios::binary), sections(argv[2], std::ios::binary);
    synopsis << orn::manPageSynopsis();
    sections << orn::manPageSections();
    return synopsis && sections ? 0 : 1;
}
