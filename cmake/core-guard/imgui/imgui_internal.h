// Found first by every source file of the window-free core libraries: their
// code must not use ImGui. Widgets belong in a file named *UI.cpp (the editor's
// UI library); the core offers the operations those widgets call.
#error "window-free core code must not use ImGui: move the widget code into a *UI.cpp file"
