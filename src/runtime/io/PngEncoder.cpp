/*
 * Encodes RGBA rows into a PNG held in memory, using libpng. The constructor sets up libpng and
 * writes the header, addRows may then be called repeatedly from top to bottom, and finish closes
 * the stream and hands the bytes over. libpng's callbacks reach the shared State through pointers
 * given at setup. Once a libpng call has failed, the failed flag makes later calls return false.
 */
#include "io/PngEncoder.h"

#include <csetjmp>
#include <png.h>
#include <zlib.h>

namespace fileio {

// Lives on the heap at a fixed address, which libpng holds for its callbacks. written never
// exceeds height.
struct PngEncoder::State {
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::uint32_t width = 0, height = 0, written = 0;
    bool failed = false;
    std::string error;
    std::string out;
};

namespace {

void appendOutput(png_structp png, png_bytep data, png_size_t length) {
    static_cast<PngEncoder::State*>(png_get_io_ptr(png))->out.append(reinterpret_cast<const char*>(data), length);
}

// The output is already in memory, so there is nothing to flush.
void flushNothing(png_structp) {}

// libpng reports errors by calling this and never returning: back to the setjmp of the caller.
void onError(png_structp png, png_const_charp message) {
    auto* state = static_cast<PngEncoder::State*>(png_get_error_ptr(png));
    state->error = message ? message : "libpng failed";
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

} // namespace

PngEncoder::PngEncoder(std::uint32_t width, std::uint32_t height) : state(std::make_unique<State>()) {
    State& s = *state;
    s.width = width;
    s.height = height;
    // Keeps the four bytes per pixel of a row within 31 bits. On this early return png stays null,
    // and failed keeps the other methods from using it.
    if (width == 0 || height == 0 || width > 0x7fffffffu / 4) {
        s.failed = true;
        s.error = "the image is empty";
        return;
    }
    s.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &s, onError, onWarning);
    s.info = s.png ? png_create_info_struct(s.png) : nullptr;
    if (!s.png || !s.info) {
        s.failed = true;
        s.error = "out of memory";
        return;
    }
    // setjmp returns 0 at first; an error in the libpng calls below comes back here with 1, after
    // onError has stored its text.
    if (setjmp(png_jmpbuf(s.png))) {
        s.failed = true;
        return;
    }
    png_set_write_fn(s.png, &s, appendOutput, flushNothing);
    // Speed first: the fastest deflate level and one cheap filter for every row.
    png_set_compression_level(s.png, Z_BEST_SPEED);
    png_set_filter(s.png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_IHDR(s.png, s.info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(s.png, s.info);
}

PngEncoder::~PngEncoder() {
    // info is null when only its creation failed, and png must still be freed then.
    if (state->png)
        png_destroy_write_struct(&state->png, state->info ? &state->info : nullptr);
}

namespace {

// The rows through libpng; false when it gave up (its error handler jumps back here).
bool writeRows(png_structp png, const std::uint8_t* rgba, std::uint32_t rows, std::size_t stride) {
    // Set anew in each function that calls libpng: a jump target is valid only until the function
    // that called setjmp returns.
    if (setjmp(png_jmpbuf(png)))
        return false;
    for (std::uint32_t i = 0; i < rows; ++i)
        png_write_row(png, const_cast<png_bytep>(rgba + std::size_t(i) * stride));
    return true;
}

bool writeEnd(png_structp png) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_write_end(png, nullptr);
    return true;
}

} // namespace

bool PngEncoder::addRows(const std::uint8_t* rgba, std::uint32_t rows) {
    State& s = *state;
    // Subtracting avoids the overflow that written + rows could have. With height 100 and 60 rows
    // written, 40 more are accepted and 41 refused; that refusal does not set failed, so a smaller
    // call can still follow.
    if (s.failed || rows > s.height - s.written)
        return false;
    if (!writeRows(s.png, rgba, rows, std::size_t(s.width) * 4)) {
        s.failed = true;
        return false;
    }
    s.written += rows;
    return true;
}

bool PngEncoder::finish(std::string& bytes, std::string* reason) {
    State& s = *state;
    // Checked before writeEnd, so that a missing row gets its own message.
    if (!s.failed && s.written != s.height) {
        s.failed = true;
        s.error = "the image's rows were not all given";
    }
    if (!s.failed && !writeEnd(s.png))
        s.failed = true;
    if (s.failed) {
        if (reason)
            *reason = s.error.empty() ? std::string("the image could not be encoded") : s.error;
        return false;
    }
    bytes = std::move(s.out);
    s.out.clear();
    return true;
}

// Counts what libpng has put out so far. Compressed data is held back in its buffers, so this can
// lag behind the rows given; after a successful finish it is 0.
std::size_t PngEncoder::encodedBytes() const { return state->out.size(); }

} // namespace fileio
