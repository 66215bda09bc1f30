// Writes the editor's run-time images into a Res/ folder:
//   ORNlogo.png    window icon
//   bg.jpg         picture behind the start-up dialog
//   FileIcons.png  icon atlas of the Files panel (one row of 100-pixel cells)
//   origin.png     origin marker
//   arrows.png     gizmo move and scale arrows (four 10 x 20 cells)
//   Rotate.png     gizmo rotation icon
//
// Usage: orn_resgen [output folder] [font file]
//   defaults: "Res" and /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
//
// Shapes are drawn on a supersampled canvas (coverage tested at several points
// per output pixel, composited in premultiplied alpha, then box-filtered down),
// so edges come out anti-aliased without any GPU. Lettering goes through
// stb_truetype at the supersampled size.
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

#include <SFML/Graphics/Image.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr float Pi = 3.14159265358979f;

struct Vec {
    float x, y;
};

// Colour channels already multiplied by alpha, as floats from 0 to 1. Samples in this form can be
// added and averaged without transparent ones tinting the result. The zero defaults mean fully
// transparent, which is how a new canvas starts.
struct Premul {
    float r = 0, g = 0, b = 0, a = 0;
};

// Coverage scales the alpha first and the colours follow it: opaque white at coverage 0.5 gives
// 0.5 in all four channels.
Premul premul(sf::Color c, float coverage = 1.f) {
    float a = c.a / 255.f * coverage;
    return {c.r / 255.f * a, c.g / 255.f * a, c.b / 255.f * a, a};
}

// `t` is clamped, so a gradient that runs past its ends holds the end colour. The difference v - u
// is an int and may be negative: 200 to 100 at 0.25 gives 175.
sf::Color mix(sf::Color a, sf::Color b, float t) {
    t = std::clamp(t, 0.f, 1.f);
    auto lerp = [t](sf::Uint8 u, sf::Uint8 v) { return static_cast<sf::Uint8>(std::lround(u + (v - u) * t)); };
    return sf::Color(lerp(a.r, b.r), lerp(a.g, b.g), lerp(a.b, b.b), lerp(a.a, b.a));
}

// A factor above 1 brightens and stops at 255: at 1.25, 200 becomes 250 and 220 becomes 255. Alpha
// is kept.
sf::Color shade(sf::Color c, float factor) {
    auto f = [factor](sf::Uint8 u) { return static_cast<sf::Uint8>(std::clamp(u * factor, 0.f, 255.f)); };
    return sf::Color(f(c.r), f(c.g), f(c.b), c.a);
}

// A drawing surface `ss` times finer than the image it resolves to. All
// coordinates handed to it are in output pixels.
class Canvas {
public:
    // The cast comes first so that the whole product is computed as size_t. A 128 x 128 image at
    // supersample 4 holds 512 x 512 samples, 16 for one output pixel.
    Canvas(int width, int height, int supersample)
        : w(width),
          h(height),
          ss(supersample),
          pixels(static_cast<size_t>(width * ss) * height * ss) {}

    using Inside = std::function<bool(float x, float y)>;
    using Paint = std::function<sf::Color(float x, float y)>;

    // Composites `paint` over every sample inside the shape, within the box.
    void fill(float x0, float y0, float x1, float y1, const Inside& inside, const Paint& paint) {
        // The box is widened outwards to whole samples and then clipped to the canvas, so a shape
        // may reach over the border. It merely limits the work; `inside` decides the shape, and a
        // box that is too small cuts it off.
        int sx0 = std::max(0, static_cast<int>(std::floor(x0 * ss)));
        int sy0 = std::max(0, static_cast<int>(std::floor(y0 * ss)));
        int sx1 = std::min(w * ss, static_cast<int>(std::ceil(x1 * ss)));
        int sy1 = std::min(h * ss, static_cast<int>(std::ceil(y1 * ss)));
        for (int sy = sy0; sy < sy1; ++sy)
            for (int sx = sx0; sx < sx1; ++sx) {
                // Samples are tested at their centres: at supersample 4 the first one lies at
                // 0.125 of a pixel.
                float x = (sx + 0.5f) / ss, y = (sy + 0.5f) / ss;
                if (inside(x, y))
                    over(sx, sy, premul(paint(x, y)));
            }
    }
    void fill(float x0, float y0, float x1, float y1, const Inside& inside, sf::Color colour) {
        fill(x0, y0, x1, y1, inside, [colour](float, float) { return colour; });
    }

    // Composites a coverage mask (one byte per sample) at sample offset (ox, oy).
    void mask(const unsigned char* cover, int mw, int mh, int ox, int oy, sf::Color colour) {
        for (int y = 0; y < mh; ++y)
            for (int x = 0; x < mw; ++x) {
                int sx = ox + x, sy = oy + y;
                // Glyphs may hang over the canvas border; those samples are dropped here, because
                // over() does no bounds check of its own.
                if (sx < 0 || sy < 0 || sx >= w * ss || sy >= h * ss || cover[y * mw + x] == 0)
                    continue;
                over(sx, sy, premul(colour, cover[y * mw + x] / 255.f));
            }
    }

    int supersample() const { return ss; }

    // Averages the ss x ss samples of a pixel and turns the result back into straight alpha, as
    // sf::Image stores it. With 8 of 16 samples opaque white, the mean alpha is 0.5 and each
    // colour mean is 0.5; dividing by alpha restores 255, so the edge pixel is white at alpha 128
    // and not grey.
    sf::Image resolve() const {
        sf::Image image;
        image.create(w, h, sf::Color::Transparent);
        const float n = static_cast<float>(ss * ss);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                Premul sum;
                for (int j = 0; j < ss; ++j)
                    for (int i = 0; i < ss; ++i) {
                        const Premul& p = pixels[static_cast<size_t>(y * ss + j) * w * ss + x * ss + i];
                        sum.r += p.r, sum.g += p.g, sum.b += p.b, sum.a += p.a;
                    }
                float a = sum.a / n;
                // Leaves the pixel transparent and keeps the division by `a` below away from zero.
                if (a <= 0.f)
                    continue;
                auto channel = [&](float v) {
                    return static_cast<sf::Uint8>(std::clamp(std::lround(v / n / a * 255.f), 0L, 255L));
                };
                image.setPixel(x, y,
                               sf::Color(channel(sum.r), channel(sum.g), channel(sum.b),
                                         static_cast<sf::Uint8>(std::lround(a * 255.f))));
            }
        return image;
    }

private:
    // Source-over in premultiplied form: what is already there shows through by 1 - src.a. Later
    // fills therefore cover earlier ones, and the order of the drawing calls is the stacking
    // order.
    void over(int sx, int sy, const Premul& src) {
        Premul& dst = pixels[static_cast<size_t>(sy) * w * ss + sx];
        float k = 1.f - src.a;
        dst.r = src.r + dst.r * k;
        dst.g = src.g + dst.g * k;
        dst.b = src.b + dst.b * k;
        dst.a = src.a + dst.a * k;
    }

    int w, h, ss;
    std::vector<Premul> pixels;
};

// ---- shape tests -----------------------------------------------------------

Canvas::Inside circle(float cx, float cy, float r) {
    // Compares squared distances, which saves a square root for each sample.
    return [=](float x, float y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; };
}

Canvas::Inside ring(float cx, float cy, float r0, float r1) {
    return [=](float x, float y) {
        float d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
        return d >= r0 * r0 && d <= r1 * r1;
    };
}

// Ring sector from angle a0 to a1 (radians, counter-clockwise on screen, y down).
Canvas::Inside arc(float cx, float cy, float r0, float r1, float a0, float a1) {
    return [=](float x, float y) {
        float d = std::hypot(x - cx, y - cy);
        if (d < r0 || d > r1)
            return false;
        // cy - y flips the axis, so angles grow counter-clockwise although y points down. atan2
        // gives -Pi to Pi; the lower half is shifted up, so straight down is 3/2 Pi. Angles thus
        // run from 0 to 2 Pi without wrapping, and a sector that crosses 0 has to be drawn as two
        // arcs.
        float a = std::atan2(cy - y, x - cx);
        if (a < 0)
            a += 2 * Pi;
        return a >= a0 && a <= a1;
    };
}

Canvas::Inside roundRect(float x0, float y0, float x1, float y1, float r) {
    return [=](float x, float y) {
        if (x < x0 || x > x1 || y < y0 || y > y1)
            return false;
        // Finds the nearest point of the rectangle shrunk by r and asks whether it is within r.
        // For roundRect(4, 4, 124, 124, 26), the sample (5, 5) has its nearest point at (30, 30),
        // about 35 away, so the corner is cut. `r` must not exceed half of either side, or the
        // clamp limits would cross.
        float cx = std::clamp(x, x0 + r, x1 - r), cy = std::clamp(y, y0 + r, y1 - r);
        return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
    };
}

// With radius 0 the nearest point is the sample itself, so the bounds test alone decides.
Canvas::Inside rect(float x0, float y0, float x1, float y1) { return roundRect(x0, y0, x1, y1, 0.f); }

Canvas::Inside polygon(std::vector<Vec> pts) {
    return [pts = std::move(pts)](float x, float y) {
        bool in = false;
        // Even-odd rule: `in` flips for each edge crossed by a ray going right from the sample.
        // `j` trails `i` and starts at the last point, which closes the outline without repeating
        // the first point.
        for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
            const Vec& a = pts[i];
            const Vec& b = pts[j];
            // Comparing both ends with the same `>` counts a corner shared by two edges
            // consistently. It also rules out horizontal edges before the division by b.y - a.y.
            if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x)
                in = !in;
        }
        return in;
    };
}

// A line segment with round ends.
Canvas::Inside capsule(Vec a, Vec b, float halfWidth) {
    return [=](float x, float y) {
        float dx = b.x - a.x, dy = b.y - a.y;
        // Position of the nearest point along the segment, 0 at a and 1 at b. The clamp makes
        // samples beyond an end measure to that end, which rounds it. The two points must differ,
        // since the squared length is the divisor.
        float t = std::clamp(((x - a.x) * dx + (y - a.y) * dy) / (dx * dx + dy * dy), 0.f, 1.f);
        float px = a.x + t * dx - x, py = a.y + t * dy - y;
        return px * px + py * py <= halfWidth * halfWidth;
    };
}

// ---- lettering -------------------------------------------------------------

class Lettering {
public:
    // Reads the whole font file into `data`. A file that cannot be opened leaves it empty, and the
    // && then keeps stb_truetype from being called on no bytes. Must succeed before width() or
    // draw() is used.
    bool load(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return !data.empty() && stbtt_InitFont(&font, data.data(), stbtt_GetFontOffsetForIndex(data.data(), 0)) != 0;
    }

    // Width in output pixels of `text` whose capital letters are `capHeight` pixels tall.
    float width(const std::string& text, float capHeight) const {
        // Sums the advances and the kerning between neighbours, the same steps by which draw()
        // moves its pen. The two must stay alike, or centring and squeezing go wrong.
        float scale = scaleFor(capHeight);
        float x = 0;
        for (size_t i = 0; i < text.size(); ++i) {
            int advance, bearing;
            stbtt_GetCodepointHMetrics(&font, text[i], &advance, &bearing);
            x += advance * scale;
            if (i + 1 < text.size())
                x += stbtt_GetCodepointKernAdvance(&font, text[i], text[i + 1]) * scale;
        }
        return x;
    }

    // Draws `text` centred on cx with its baseline at `baseline` (output pixels).
    // The text is squeezed horizontally when it would be wider than maxWidth.
    void draw(Canvas& canvas, const std::string& text, float cx, float baseline, float capHeight, sf::Color colour,
              float maxWidth = 1e9f) const {
        const int ss = canvas.supersample();
        float full = width(text, capHeight);
        // Applied to the horizontal scale and the pen steps, never to the height: a text 80 pixels
        // wide with maxWidth 50 is drawn at 0.625 of its width.
        float squeeze = full > maxWidth ? maxWidth / full : 1.f;
        float scale = scaleFor(capHeight) * ss;
        // From here on the pen works in samples, not output pixels.
        float x = (cx - full * squeeze / 2) * ss;
        for (size_t i = 0; i < text.size(); ++i) {
            int gw, gh, xoff, yoff;
            // The fractional part of the pen position goes into the glyph's rasterising and the
            // whole part into the mask offset below: x = 10.3 gives a shift of 0.3 and an offset
            // of 10. Together they place letters more finely than one sample.
            unsigned char* bitmap = stbtt_GetCodepointBitmapSubpixel(&font, scale * squeeze, scale, x - std::floor(x),
                                                                     0.f, text[i], &gw, &gh, &xoff, &yoff);
            // A blank glyph, such as the space in "{ }", has no bitmap; the pen still moves on by
            // its advance.
            if (bitmap) {
                canvas.mask(bitmap, gw, gh, static_cast<int>(std::floor(x)) + xoff,
                            static_cast<int>(std::lround(baseline * ss)) + yoff, colour);
                // The bitmap was allocated by stb_truetype and belongs to the caller, so it is
                // released once mask() has composited it.
                stbtt_FreeBitmap(bitmap, nullptr);
            }
            int advance, bearing;
            stbtt_GetCodepointHMetrics(&font, text[i], &advance, &bearing);
            x += advance * scale * squeeze;
            if (i + 1 < text.size())
                x += stbtt_GetCodepointKernAdvance(&font, text[i], text[i + 1]) * scale * squeeze;
        }
    }

private:
    float scaleFor(float capHeight) const {
        int x0, y0, x1, y1;
        // The top of the H in font units sets the scale: if it were 1400 units, a capHeight of 14
        // would give 0.01. Without a usable H, the full font height is taken as 1.4 times the
        // capitals.
        if (stbtt_GetCodepointBox(&font, 'H', &x0, &y0, &x1, &y1) && y1 > 0)
            return capHeight / y1;
        return stbtt_ScaleForPixelHeight(&font, capHeight * 1.4f);
    }

    // `font` keeps pointers into these bytes, so they must stay in place and unchanged for as long
    // as it is used.
    std::vector<unsigned char> data;
    stbtt_fontinfo font{};
};

// Puts a soft dark rim under the artwork, so light icons stay visible on light
// backgrounds; the rim is the artwork's alpha spread by `radius` pixels.
sf::Image withOutline(const sf::Image& art, sf::Color rim, float radius) {
    const sf::Vector2u size = art.getSize();
    sf::Image out;
    out.create(size.x, size.y, sf::Color::Transparent);
    // Whole pixels to search on each side; a radius of 1.2 needs 2, and the falloff then decides
    // what counts.
    const int r = static_cast<int>(std::ceil(radius));
    for (unsigned y = 0; y < size.y; ++y)
        for (unsigned x = 0; x < size.x; ++x) {
            float spread = 0;
            for (int dy = -r; dy <= r; ++dy)
                for (int dx = -r; dx <= r; ++dx) {
                    int sx = static_cast<int>(x) + dx, sy = static_cast<int>(y) + dy;
                    if (sx < 0 || sy < 0 || sx >= static_cast<int>(size.x) || sy >= static_cast<int>(size.y))
                        continue;
                    float d = std::hypot(static_cast<float>(dx), static_cast<float>(dy));
                    // Full strength at the pixel itself, fading over one pixel around the radius:
                    // for 1.2, a neighbour at distance 1 counts 0.7, a diagonal one about 0.29 and
                    // one at distance 2 nothing.
                    float falloff = std::clamp(radius + 0.5f - d, 0.f, 1.f);
                    // The strongest neighbour counts, not the sum, so the rim gets no darker
                    // beside large shapes than beside thin ones.
                    spread = std::max(spread, art.getPixel(sx, sy).a / 255.f * falloff);
                }
            // The rim goes beneath the artwork: opaque pixels hide it, and half-transparent edge
            // pixels let it through.
            Premul under = premul(rim, spread);
            Premul top = premul(art.getPixel(x, y));
            float k = 1.f - top.a;
            Premul sum{top.r + under.r * k, top.g + under.g * k, top.b + under.b * k, top.a + under.a * k};
            // Nothing here, neither artwork nor rim; skipping also avoids dividing by a zero
            // alpha.
            if (sum.a <= 0)
                continue;
            auto channel = [&](float v) { return static_cast<sf::Uint8>(std::clamp(v / sum.a * 255.f, 0.f, 255.f)); };
            out.setPixel(x, y,
                         sf::Color(channel(sum.r), channel(sum.g), channel(sum.b),
                                   static_cast<sf::Uint8>(std::lround(sum.a * 255.f))));
        }
    return out;
}

// ---- the images ---------------------------------------------------------------

sf::Image makeLogo(const Lettering& letters) {
    const int size = 128;
    Canvas c(size, size, 4);
    const sf::Color deep(7, 48, 46), bright(22, 140, 120), leaf(120, 220, 170);
    // Tile with a diagonal teal gradient.
    c.fill(0, 0, size, size, roundRect(4, 4, 124, 124, 26),
           [&](float x, float y) { return mix(bright, deep, (x + y) / (2.f * size)); });
    // A leaf above the lettering: a lens of two discs, tilted, with its midrib.
    const float lx = 64, ly = 44, tilt = -0.5f;
    // Turns the sample into the leaf's own axes, u along it and v across. The discs of radius 36
    // sit at v = 22 and v = -22, so their overlap is 36 - 22 = 14 wide on each side and reaches
    // about 28.5 along u to each tip.
    auto leafShape = [=](float x, float y) {
        float u = (x - lx) * std::cos(tilt) + (y - ly) * std::sin(tilt);
        float v = -(x - lx) * std::sin(tilt) + (y - ly) * std::cos(tilt);
        return (u * u + (v - 22) * (v - 22) <= 36 * 36) && (u * u + (v + 22) * (v + 22) <= 36 * 36);
    };
    c.fill(0, 0, size, size, leafShape,
           [&](float x, float y) { return mix(leaf, shade(leaf, 0.7f), (y - 20) / 50.f); });
    // The midrib ends 26 from the centre, just short of the leaf's tips at about 28.5.
    const Vec tip0{lx - 26 * std::cos(tilt), ly - 26 * std::sin(tilt)},
        tip1{lx + 26 * std::cos(tilt), ly + 26 * std::sin(tilt)};
    c.fill(0, 0, size, size, capsule(tip0, tip1, 1.1f), shade(deep, 1.2f));
    // A short stalk that carries the midrib on from 26 to 30, past the lower left or upper left
    // tip as `tilt` turns it.
    c.fill(0, 0, size, size, capsule({tip0.x - 4 * std::cos(tilt), tip0.y - 4 * std::sin(tilt)}, tip0, 1.4f),
           shade(leaf, 0.7f));
    // A translucent shadow, shifted right and down; it has to be drawn before the light letters
    // that cover it.
    letters.draw(c, "ORN", 64 + 1.5f, 104 + 2, 26, sf::Color(0, 20, 18, 150));
    letters.draw(c, "ORN", 64, 104, 26, sf::Color(240, 255, 250));
    // Thin bright rim.
    c.fill(
        0, 0, size, size,
        [](float x, float y) { return roundRect(4, 4, 124, 124, 26)(x, y) && !roundRect(6, 6, 122, 122, 24)(x, y); },
        sf::Color(150, 240, 210, 120));
    return c.resolve();
}

// Works pixel by pixel without a canvas, since the picture has no hard edges to smooth. A base
// gradient, the glows and the ribbons are summed as unclamped floats; vignette, noise and the
// clamp to 0 ... 255 come at the end, so overlapping lights add up fully first.
sf::Image makeBackground() {
    const int w = 1300, h = 780;
    sf::Image image;
    image.create(w, h);
    struct Glow {
        float x, y, radius;
        float r, g, b, strength;
    };
    const Glow glows[] = {
        {260, 170, 420, 20, 120, 105, 0.45f},  {1080, 620, 520, 10, 95, 80, 0.55f},
        {900, 140, 260, 60, 160, 120, 0.22f},  {420, 660, 300, 30, 110, 90, 0.25f},
        {1180, 120, 180, 90, 190, 150, 0.12f}, {650, 390, 700, 8, 60, 55, 0.35f},
    };
    // The fixed seed gives the same noise sequence on each run.
    unsigned noise = 12345u;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Runs from 0 in the top left corner to almost 1 in the bottom right.
            float t = (x * 0.6f + y) / (w * 0.6f + h);
            float r = 4 + 6 * t, g = 22 + 20 * t, b = 22 + 18 * t;
            for (const Glow& glow : glows) {
                float d2 = ((x - glow.x) * (x - glow.x) + (y - glow.y) * (y - glow.y)) / (glow.radius * glow.radius);
                // `d2` is the squared distance in units of the radius: full strength at the
                // centre, about 0.11 of it at the radius. The first glow adds 120 * 0.45 = 54 to
                // green at its centre.
                float k = glow.strength * std::exp(-d2 * 2.2f);
                r += glow.r * k, g += glow.g * k, b += glow.b * k;
            }
            // Two families of soft diagonal ribbons.
            float u = x * 0.8f - y * 0.6f;
            // The high power keeps just the crests of the wave: a half-height value of 0.5 falls
            // to about 0.0002. The inner sine bends the ribbon so that it does not run straight.
            float ribbon =
                std::pow(0.5f + 0.5f * std::sin(u * 0.011f + 1.7f * std::sin(y * 0.004f + x * 0.002f)), 12.f);
            float ribbon2 = std::pow(0.5f + 0.5f * std::sin(u * 0.0065f - 2.0f + std::cos(x * 0.003f)), 18.f);
            r += 10 * ribbon + 14 * ribbon2;
            g += 34 * ribbon + 40 * ribbon2;
            b += 30 * ribbon + 34 * ribbon2;
            // Vignette.
            float vx = (x - w / 2.f) / (w / 2.f), vy = (y - h / 2.f) / (h / 2.f);
            // Factor 1 in the middle, 0.79 at the middle of an edge and 0.65 in the corners, where
            // the min() caps the darkening.
            float vignette = 1.f - 0.35f * std::min(1.f, (vx * vx + vy * vy) * 0.6f);
            // A little noise breaks up banding in the gradients.
            noise = noise * 1664525u + 1013904223u;
            // Takes the top byte, as the low bits of such a generator repeat after short periods,
            // and maps it to -1.5 ... 1.5. Unsigned overflow in the step above wraps by
            // definition.
            float n = ((noise >> 24) / 255.f - 0.5f) * 3.f;
            // Noise is added after the vignette, so it is as strong in dark corners as in the
            // middle. One value serves all three channels and shifts brightness, not hue.
            auto channel = [&](float v) { return static_cast<sf::Uint8>(std::clamp(v * vignette + n, 0.f, 255.f)); };
            image.setPixel(x, y, sf::Color(channel(r), channel(g), channel(b)));
        }
    return image;
}

// A sheet of paper with its top-right corner folded, inside one 100-pixel cell.
void drawDocument(Canvas& c, float ox, sf::Color body) {
    // `ox` is the left edge of the cell on the sheet; y needs no offset because the sheet has one
    // row.
    const float x0 = ox + 17, x1 = ox + 83, y0 = 5, y1 = 95, fold = 20;
    const sf::Color edge = shade(body, 0.55f);
    // The full sheet goes down in the edge colour first; the smaller sheet painted over it leaves
    // a border about 2.5 pixels wide.
    c.fill(ox, 0, ox + 100, 100, polygon({{x0, y0}, {x1 - fold, y0}, {x1, y0 + fold}, {x1, y1}, {x0, y1}}), edge);
    const float in = 2.5f;
    c.fill(ox, 0, ox + 100, 100,
           polygon({{x0 + in, y0 + in},
                    {x1 - fold - in * 0.4f, y0 + in},
                    {x1 - in, y0 + fold + in * 0.4f},
                    {x1 - in, y1 - in},
                    {x0 + in, y1 - in}}),
           [&](float, float y) { return mix(shade(body, 1.25f), shade(body, 0.8f), (y - y0) / (y1 - y0)); });
    // The folded-over corner.
    c.fill(ox, 0, ox + 100, 100, polygon({{x1 - fold, y0}, {x1, y0 + fold}, {x1 - fold, y0 + fold}}),
           mix(body, sf::Color::White, 0.55f));
    c.fill(
        ox, 0, ox + 100, 100,
        [=](float x, float y) {
            // The flap's triangle minus a smaller one inside it, which leaves an outline.
            return polygon({{x1 - fold, y0}, {x1, y0 + fold}, {x1 - fold, y0 + fold}})(x, y) &&
                   !polygon({{x1 - fold + 2, y0 + 4.8f}, {x1 - 4.8f, y0 + fold - 2}, {x1 - fold + 2, y0 + fold - 2}})(
                       x, y);
        },
        edge);
}

sf::Image makeFileIcons(const Lettering& letters) {
    // Eleven cells of 100 pixels: folder, unknown file and the nine kinds. A further kind needs a
    // wider canvas, an entry in `kinds` and a higher limit in both loops.
    Canvas c(1100, 100, 4);

    // Cell 0: a folder.
    {
        const sf::Color back(176, 104, 10), front(232, 150, 28);
        // Painted from back to front: tab, back, a strip of paper, front and last the front's
        // outline.
        c.fill(0, 0, 100, 100, roundRect(8, 14, 46, 34, 4), shade(back, 0.9f));
        c.fill(0, 0, 100, 100, roundRect(8, 22, 92, 88, 5), back);
        c.fill(0, 0, 100, 100, roundRect(12, 26, 88, 40, 2), sf::Color(245, 240, 225));
        c.fill(0, 0, 100, 100, polygon({{8, 34}, {92, 34}, {92, 84}, {8, 84}}),
               [&](float, float y) { return mix(front, shade(front, 0.78f), (y - 34) / 50.f); });
        c.fill(
            0, 0, 100, 100,
            [](float x, float y) {
                return roundRect(8, 32, 92, 88, 5)(x, y) && y >= 34 && !roundRect(10.5f, 34, 89.5f, 85.5f, 4)(x, y);
            },
            shade(back, 0.7f));
    }

    // Cell 1: a file of unknown kind.
    drawDocument(c, 100, sf::Color(84, 96, 104));
    letters.draw(c, "?", 150, 50, 30, sf::Color(235, 240, 242));

    // Cells 2 + j: one colour and label per known extension.
    struct Kind {
        const char* label;
        sf::Color colour;
    };
    const Kind kinds[] = {
        {"TXT", sf::Color(96, 125, 139)}, {"PNG", sf::Color(46, 142, 60)},  {"JPG", sf::Color(216, 92, 30)},
        {"BMP", sf::Color(128, 56, 170)}, {"GLSL", sf::Color(0, 140, 160)}, {"PART", sf::Color(196, 36, 110)},
        {"TMAP", sf::Color(40, 90, 190)}, {"TMX", sf::Color(52, 120, 72)},  {"TSX", sf::Color(150, 110, 30)},
    };
    for (int j = 0; j < 9; ++j) {
        const float ox = 100.f * (j + 2);
        drawDocument(c, ox, kinds[j].colour);
        // A light band carries the extension name in the body colour.
        c.fill(ox, 0, ox + 100, 100, roundRect(ox + 22, 28, ox + 78, 50, 3), sf::Color(250, 250, 250, 235));
        // Capitals 14 tall on baseline 46 fill y 32 to 46 of the band's 28 to 50. Labels wider
        // than 50 are squeezed to stay inside its 56 pixels.
        letters.draw(c, kinds[j].label, ox + 50, 46, 14, shade(kinds[j].colour, 0.85f), 50);
    }
    // Small marks that hint at the content, above the band.
    for (int j = 0; j < 9; ++j) {
        const float ox = 100.f * (j + 2);
        const sf::Color mark(255, 255, 255, 150);
        // `j` is the index into `kinds`, so reordering that table means reordering these cases
        // too.
        switch (j) {
        case 0: // text lines
            for (int i = 0; i < 2; ++i)
                c.fill(ox, 0, ox + 100, 100, roundRect(ox + 24, 12.f + 6 * i, ox + 56.f - 8 * i, 14.f + 6 * i, 1),
                       mark);
            break;
        case 1:
        case 2:
        case 3: // a picture: sun and hills
            c.fill(ox, 0, ox + 100, 100, circle(ox + 32, 16, 4), mark);
            c.fill(ox, 0, ox + 100, 100, polygon({{ox + 36, 25}, {ox + 46, 13}, {ox + 56, 25}}), mark);
            break;
        case 4: // braces
            letters.draw(c, "{ }", ox + 42, 23, 10, mark);
            break;
        case 5: // sparks
            c.fill(ox, 0, ox + 100, 100, circle(ox + 30, 18, 2.5f), mark);
            c.fill(ox, 0, ox + 100, 100, circle(ox + 40, 13, 2), mark);
            c.fill(ox, 0, ox + 100, 100, circle(ox + 49, 20, 3), mark);
            break;
        case 6: // a small grid
        case 7: // a map: the same grid
            // Squares of 6 pixels at a step of 8, which leaves gaps of 2.
            for (int gy = 0; gy < 2; ++gy)
                for (int gx = 0; gx < 3; ++gx)
                    c.fill(ox, 0, ox + 100, 100,
                           rect(ox + 27 + 8.f * gx, 10 + 8.f * gy, ox + 33 + 8.f * gx, 16 + 8.f * gy), mark);
            break;
        case 8: // a tileset: a row of tiles with gaps
            for (int gx = 0; gx < 3; ++gx)
                c.fill(ox, 0, ox + 100, 100, rect(ox + 26 + 9.f * gx, 13, ox + 33 + 9.f * gx, 20), mark);
            break;
        }
    }
    return c.resolve();
}

sf::Image makeOrigin() {
    Canvas c(32, 32, 6);
    const sf::Color line(250, 250, 250);
    // The arms that follow cross this ring and stop 3 pixels from the centre (16, 16), clear of
    // the dot of radius 1.6.
    c.fill(0, 0, 32, 32, ring(16, 16, 9, 11.2f), line);
    c.fill(0, 0, 32, 32, rect(15, 3, 17, 13), line);
    c.fill(0, 0, 32, 32, rect(15, 19, 17, 29), line);
    c.fill(0, 0, 32, 32, rect(3, 15, 13, 17), line);
    c.fill(0, 0, 32, 32, rect(19, 15, 29, 17), line);
    c.fill(0, 0, 32, 32, circle(16, 16, 1.6f), sf::Color(255, 80, 60));
    return withOutline(c.resolve(), sf::Color(0, 0, 0, 190), 1.2f);
}

sf::Image makeArrows() {
    Canvas c(40, 20, 8);
    const sf::Color white(255, 255, 255);
    for (int cell = 0; cell < 4; ++cell) {
        const float ox = 10.f * cell;
        if (cell < 2) {
            // Move arrow: shaft from the bottom edge, head at the top.
            c.fill(ox, 0, ox + 10, 20, rect(ox + 4, 7, ox + 6, 20), white);
            // The head starts at y 0.6 and ends at 8.5, overlapping the shaft's top at 7 so that
            // no seam shows.
            c.fill(ox, 0, ox + 10, 20, polygon({{ox + 5, 0.6f}, {ox + 9, 8.5f}, {ox + 1, 8.5f}}), white);
        } else {
            // Scale arrow: shaft ending in a small square.
            c.fill(ox, 0, ox + 10, 20, rect(ox + 4, 7, ox + 6, 20), white);
            c.fill(ox, 0, ox + 10, 20, rect(ox + 1.5f, 0.8f, ox + 8.5f, 7.8f), white);
        }
    }
    // A thin dark rim keeps them visible on light levels; cells stay separate
    // because the artwork keeps a margin of one pixel on each side.
    return withOutline(c.resolve(), sf::Color(0, 0, 0, 140), 0.8f);
}

sf::Image makeRotate() {
    Canvas c(40, 40, 6);
    const sf::Color light(245, 245, 245);
    // A ring broken at the upper right, with an arrow head at its start.
    const float cx = 20, cy = 20, r0 = 11, r1 = 15;
    const float gapStart = 20.f * Pi / 180.f, gapEnd = 75.f * Pi / 180.f;
    // Two arcs, because arc() does not wrap past 2 Pi: one from 75 degrees round to 360, one from
    // 0 to 20. The part between 20 and 75 stays open.
    c.fill(0, 0, 40, 40, arc(cx, cy, r0, r1, gapEnd, 2 * Pi), light);
    c.fill(0, 0, 40, 40, arc(cx, cy, r0, r1, 0, gapStart), light);
    // Head at angle gapStart pointing along the counter-clockwise tangent.
    const float a = gapStart, rm = (r0 + r1) / 2;
    // Middle of the band at 20 degrees, radius 13: about (32.2, 15.6). The sine is subtracted
    // because y points down.
    const Vec base{cx + rm * std::cos(a), cy - rm * std::sin(a)};
    const Vec radial{std::cos(a), -std::sin(a)};
    // `radial` turned by a quarter, towards growing angles; both have length 1, so `half` and
    // `length` below are in pixels.
    const Vec tangent{-std::sin(a), -std::cos(a)};
    // The head is 15 wide across a band of 4 and points 10 pixels into the gap.
    const float half = 7.5f, length = 10;
    c.fill(0, 0, 40, 40,
           polygon({{base.x + radial.x * half, base.y + radial.y * half},
                    {base.x - radial.x * half, base.y - radial.y * half},
                    {base.x + tangent.x * length, base.y + tangent.y * length}}),
           light);
    return withOutline(c.resolve(), sf::Color(0, 0, 0, 150), 1.f);
}

bool save(const sf::Image& image, const std::string& path) {
    if (!image.saveToFile(path)) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return false;
    }
    std::printf("wrote %s (%ux%u)\n", path.c_str(), image.getSize().x, image.getSize().y);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    const std::string out = argc > 1 ? argv[1] : "Res";
    const std::string fontPath = argc > 2 ? argv[2] : "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    Lettering letters;
    // Tested before anything is drawn, since the logo and the file icons need the letters; on
    // failure no image is written.
    if (!letters.load(fontPath)) {
        std::fprintf(stderr, "cannot read font %s\n", fontPath.c_str());
        return 1;
    }
    bool ok = save(makeLogo(letters), out + "/ORNlogo.png");
    // save() stands before `&& ok` on purpose: the other way round, one failed image would
    // short-circuit the rest. This way the remaining images are still attempted and the exit code
    // reports the failure.
    ok = save(makeBackground(), out + "/bg.jpg") && ok;
    ok = save(makeFileIcons(letters), out + "/FileIcons.png") && ok;
    ok = save(makeOrigin(), out + "/origin.png") && ok;
    ok = save(makeArrows(), out + "/arrows.png") && ok;
    ok = save(makeRotate(), out + "/Rotate.png") && ok;
    return ok ? 0 : 1;
}
