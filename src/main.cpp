// Entry point: build the one Editor, run it, end with status 0.
#include "app/Editor.h"

int main() {
    {
        Editor editor;
        editor.run();
    }
    return 0;
}
