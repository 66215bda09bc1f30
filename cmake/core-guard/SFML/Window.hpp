// Found first by every source file of the window-free core libraries: their
// code must not reach the editor's window (nor the umbrella headers that bring
// it in). What the core needs of it (sizes, points, a title) comes as plain values.
#error "window-free core code must not use the window: take plain values from the caller instead"
