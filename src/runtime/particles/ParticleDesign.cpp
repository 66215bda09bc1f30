/*
 * Evaluates, stores and presets the design of a particle effect, and connects it to the particle
 * system. A design is normalised first, because the curve and gradient lookups rely on points in
 * ascending order; the text reader and setDesign both do this. setDesign then samples the design
 * into tables by age and by fraction of life. Bursts run on a separate effect clock: each step
 * asks how many particles fall due between the clock's old and new reading. The text form is a
 * fixed sequence of words and numbers, so writer and reader must change together.
 */
#include "particles/ParticleDesign.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "particles/ParticleSystem.h"

namespace {

constexpr float TwoPi = 6.283185307f;
// The line break belongs to the marker: importEffectFile compares all of it and parses what
// follows.
const char* const EffectFileMarker = "#orn_particle_effect 1\n";

// Both ends can occur: the remainder runs from 0 to 32767, so the result runs from 0 to 1
// inclusive.
float randomUnit() { return static_cast<float>(std::rand() % 32768) / 32767.f; }

float clampUnit(float t) {
    return t >= 0.f ? (t <= 1.f ? t : 1.f) : 0.f; // NaN gives 0
}

// Puts a space before the number, so callers add none of their own. std::to_chars ignores the
// locale and writes the shortest text that reads back as the same value, so a saved design reloads
// without drift.
template <typename T>
void appendNumber(std::string& out, T value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out += ' ';
    out.append(buffer, result.ptr);
}

// Splits effect text into words and numbers, moving one position forward through it. It holds a
// reference, so the text must outlive it. word() skips spaces and tabs but stops at a line break,
// and then yields an empty word, which counts as a failure; only atEnd() steps over line breaks.
class Tokens {
public:
    explicit Tokens(const std::string& text) : s_(text) {}
    bool word(std::string& out) {
        while (at_ < s_.size() && (s_[at_] == ' ' || s_[at_] == '\t'))
            ++at_;
        const std::size_t start = at_;
        while (at_ < s_.size() && s_[at_] != ' ' && s_[at_] != '\t' && s_[at_] != '\n' && s_[at_] != '\r')
            ++at_;
        out.assign(s_, start, at_ - start);
        return !out.empty();
    }
    bool expect(const char* name) {
        std::string w;
        return word(w) && w == name;
    }
    template <typename T>
    bool number(T& out) {
        std::string w;
        if (!word(w))
            return false;
        // The number must use up the whole word: "12x" parses as 12 but leaves the x, and is
        // refused.
        const auto result = std::from_chars(w.data(), w.data() + w.size(), out);
        if (result.ec != std::errc() || result.ptr != w.data() + w.size())
            return false;
        // std::from_chars accepts "inf" and "nan" for floating-point types; neither may enter a
        // design.
        if constexpr (std::is_floating_point_v<T>)
            return std::isfinite(out);
        return true;
    }
    // Parsed as an int so that 256 or -1 is seen and refused instead of wrapping when narrowed.
    bool byte(sf::Uint8& out) {
        int v = 0;
        if (!number(v) || v < 0 || v > 255)
            return false;
        out = static_cast<sf::Uint8>(v);
        return true;
    }
    bool atEnd() {
        while (at_ < s_.size() && (s_[at_] == ' ' || s_[at_] == '\t' || s_[at_] == '\n' || s_[at_] == '\r'))
            ++at_;
        return at_ == s_.size();
    }

private:
    const std::string& s_;
    std::size_t at_ = 0;
};

// The count is checked against the limit before the resize, so a damaged count cannot ask for a
// huge allocation. On failure the curve may be left partly filled; readEffectText passes in a
// local design for that reason.
bool readCurve(Tokens& in, const char* name, std::vector<CurvePoint>& curve) {
    std::size_t n = 0;
    if (!in.expect(name) || !in.number(n) || n > MaxEffectPoints)
        return false;
    curve.resize(n);
    for (CurvePoint& p : curve)
        if (!in.number(p.t) || !in.number(p.value))
            return false;
    return true;
}

void appendCurve(std::string& out, const char* name, const std::vector<CurvePoint>& curve) {
    out += ' ';
    out += name;
    appendNumber(out, curve.size());
    for (const CurvePoint& p : curve) {
        appendNumber(out, p.t);
        appendNumber(out, p.value);
    }
}

} // namespace

// A field left out of this comparison would also be invisible to active(), and setDesign would
// then drop a design that differs from the default in that field alone.
bool ParticleDesign::operator==(const ParticleDesign& o) const {
    return gradient == o.gradient && sizeCurve == o.sizeCurve && speedCurve == o.speedCurve &&
           rotationSpeed == o.rotationSpeed && shape == o.shape && size == o.size && inner == o.inner &&
           fromEdge == o.fromEdge && bursts == o.bursts && gravity == o.gravity && drag == o.drag &&
           ranges == o.ranges && space == o.space;
}

bool ParticleDesign::active() const { return *this != ParticleDesign{}; }

// Needs stops in ascending t. The negated test below sends NaN to the first stop along with every
// t at or before it. Of two stops sharing a t, the earlier gives the colour at exactly that t and
// the later takes over just past it, which makes a hard colour change possible.
sf::Color ParticleDesign::colorAt(float t) const {
    if (gradient.empty())
        return sf::Color::White;
    if (!(t > gradient.front().t))
        return gradient.front().color;
    for (std::size_t i = 1; i < gradient.size(); ++i) {
        const GradientStop& b = gradient[i];
        if (t <= b.t) {
            const GradientStop& a = gradient[i - 1];
            const float f = b.t > a.t ? (t - a.t) / (b.t - a.t) : 1.f;
            // The added 0.5 makes the cast round to nearest instead of down: from 10 to 21 at f =
            // 0.5 gives 15.5 + 0.5 = 16.
            auto mix = [f](sf::Uint8 x, sf::Uint8 y) {
                return static_cast<sf::Uint8>(static_cast<float>(x) +
                                              (static_cast<float>(y) - static_cast<float>(x)) * f + 0.5f);
            };
            return {mix(a.color.r, b.color.r), mix(a.color.g, b.color.g), mix(a.color.b, b.color.b),
                    mix(a.color.a, b.color.a)};
        }
    }
    return gradient.back().color;
}

// Follows the same lookup as colorAt. An empty curve gives 1, which leaves whatever it multiplies
// unchanged. Between a value of 1.4 at 0.3 and one of 0.2 at 1, t = 0.65 is halfway and gives 0.8.
float ParticleDesign::curveAt(const std::vector<CurvePoint>& curve, float t) {
    if (curve.empty())
        return 1.f;
    if (!(t > curve.front().t))
        return curve.front().value;
    for (std::size_t i = 1; i < curve.size(); ++i) {
        const CurvePoint& b = curve[i];
        if (t <= b.t) {
            const CurvePoint& a = curve[i - 1];
            const float f = b.t > a.t ? (t - a.t) / (b.t - a.t) : 1.f;
            return a.value + (b.value - a.value) * f;
        }
    }
    return curve.back().value;
}

// Picks a random point of the emitter's shape, relative to its centre. Line uses size.x as its
// length, Circle and Ring as their outer radius, and Rectangle takes size as width and height.
// Negative sizes are made positive where a radius or an outline is computed.
sf::Vector2f ParticleDesign::spawnOffset() const {
    switch (shape) {
    case EmitterShape::Point: return {0.f, 0.f};
    case EmitterShape::Line: return {(randomUnit() - 0.5f) * size.x, 0.f};
    case EmitterShape::Circle:
    case EmitterShape::Ring: {
        const float angle = randomUnit() * TwoPi;
        const float outer = std::fabs(size.x);
        float r = outer;
        if (!fromEdge) {
            // Uniform over the area: the radius goes as the square root.
            const float in = shape == EmitterShape::Ring ? std::min(std::fabs(inner), outer) : 0.f;
            const float u = randomUnit();
            // With radii 30 and 40 and u = 0.5 this gives sqrt(900 + 700 * 0.5), about 35.4: half
            // of the ring's area lies inside that radius. Limiting the inner radius to the outer
            // one above keeps the difference from going negative.
            r = std::sqrt(in * in + (outer * outer - in * in) * u);
        }
        return {std::cos(angle) * r, std::sin(angle) * r};
    }
    case EmitterShape::Rectangle: {
        const float w = std::fabs(size.x), h = std::fabs(size.y);
        if (!fromEdge)
            return {(randomUnit() - 0.5f) * w, (randomUnit() - 0.5f) * h};
        // A point along the outline, each side by its length.
        const float along = randomUnit() * 2.f * (w + h);
        // The walk starts at the corner (-w/2, -h/2) and follows the four sides in turn. For w = 4
        // and h = 2 the outline is 12 long: 5 lands at (2, 0), 8 at (0, 1) and 11 at (-2, 0), the
        // middles of the second, third and fourth sides.
        if (along < w)
            return {along - w * 0.5f, -h * 0.5f};
        if (along < w + h)
            return {w * 0.5f, along - w - h * 0.5f};
        if (along < 2.f * w + h)
            return {w * 1.5f + h - along, h * 0.5f};
        return {-w * 0.5f, 2.f * w + h * 1.5f - along};
    }
    }
    return {0.f, 0.f};
}

// Counts the particles due from `from` up to but not including `to`, so steps that follow each
// other count a burst on their boundary once. A step of zero length, or a NaN bound, gives none.
int ParticleDesign::burstCountBetween(float from, float to) const {
    if (!(to > from))
        return 0;
    long long total = 0;
    for (const Burst& b : bursts) {
        if (b.count <= 0)
            continue;
        long long times = 0;
        if (b.interval > 0.f) {
            // Repeats k = 0, 1, ... at b.time + k * interval inside [from, to).
            const double first = std::ceil((static_cast<double>(from) - b.time) / b.interval);
            // For time 0 and interval 1, the step from 0.5 to 2 gives first = 1 and last = 2 - 1 =
            // 1: one repeat. The repeat at 2 belongs to the next step, whose first is 2.
            const double last = std::ceil((static_cast<double>(to) - b.time) / b.interval) - 1.0;
            const double lo = std::max(first, 0.0);
            // The cap is applied while the value is still a double, since converting one too large
            // for long long is undefined. A million repeats times the largest int also fits in
            // long long.
            if (last >= lo)
                times = static_cast<long long>(std::min(last - lo + 1.0, 1e6));
        } else if (b.time >= from && b.time < to) {
            times = 1;
        }
        total += times * b.count;
        // Checked after each burst, so the sum cannot overflow however many bursts follow, and the
        // result fits an int.
        if (total > 1000000000)
            return 1000000000;
    }
    return static_cast<int>(total);
}

// Brings a design into the form the lookups expect. The t values are cleaned before sorting
// because a NaN would break the ordering std::stable_sort requires. The sort is stable so that
// points sharing a t keep their given order, which decides the side of a jump each one supplies.
void ParticleDesign::normalise() {
    auto bound = [](float& v, float hi) { v = v >= 0.f ? (v <= hi ? v : hi) : 0.f; }; // NaN gives 0
    bound(ranges.life, 0.9f);
    bound(ranges.size, 1.f);
    bound(ranges.speed, 1.f);
    bound(ranges.gravity, 1.f);
    ranges.rotation = std::isfinite(ranges.rotation) ? std::fabs(ranges.rotation) : 0.f;
    for (GradientStop& s : gradient)
        s.t = clampUnit(s.t);
    for (auto* curve : {&sizeCurve, &speedCurve})
        for (CurvePoint& p : *curve)
            p.t = clampUnit(p.t);
    std::stable_sort(gradient.begin(), gradient.end(),
                     [](const GradientStop& a, const GradientStop& b) { return a.t < b.t; });
    for (auto* curve : {&sizeCurve, &speedCurve})
        std::stable_sort(curve->begin(), curve->end(),
                         [](const CurvePoint& a, const CurvePoint& b) { return a.t < b.t; });
}

// The order written here is the format: readEffectText expects the same words in the same places.
// Ranges and space are written only when they differ from the default, so a design without them
// gives text that ends at drag.
std::string effectText(const ParticleDesign& e) {
    std::string out = "gradient";
    appendNumber(out, e.gradient.size());
    for (const GradientStop& s : e.gradient) {
        appendNumber(out, s.t);
        appendNumber(out, int(s.color.r));
        appendNumber(out, int(s.color.g));
        appendNumber(out, int(s.color.b));
        appendNumber(out, int(s.color.a));
    }
    appendCurve(out, "size", e.sizeCurve);
    appendCurve(out, "speed", e.speedCurve);
    out += " rotation";
    appendNumber(out, e.rotationSpeed);
    out += " emitter ";
    out += EmitterShapeNames[static_cast<int>(e.shape)];
    appendNumber(out, e.size.x);
    appendNumber(out, e.size.y);
    appendNumber(out, e.inner);
    out += e.fromEdge ? " edge" : " area";
    out += " bursts";
    appendNumber(out, e.bursts.size());
    for (const Burst& b : e.bursts) {
        appendNumber(out, b.time);
        appendNumber(out, b.count);
        appendNumber(out, b.interval);
    }
    out += " gravity";
    appendNumber(out, e.gravity.x);
    appendNumber(out, e.gravity.y);
    out += " drag";
    appendNumber(out, e.drag);
    if (e.ranges.any()) {
        out += " ranges";
        for (float v : {e.ranges.life, e.ranges.size, e.ranges.speed, e.ranges.rotation, e.ranges.gravity})
            appendNumber(out, v);
    }
    if (e.space != ParticleSpace::Local) {
        out += " space ";
        out += ParticleSpaceNames[static_cast<int>(e.space)];
    }
    return out;
}

// Everything is read into a local design, and `effect` is assigned only at the very end, so a
// refused text leaves the caller's design as it was.
bool readEffectText(const std::string& text, ParticleDesign& effect) {
    Tokens in(text);
    ParticleDesign e;
    std::size_t n = 0;
    if (!in.expect("gradient") || !in.number(n) || n > MaxEffectPoints)
        return false;
    e.gradient.resize(n);
    for (GradientStop& s : e.gradient)
        if (!in.number(s.t) || !in.byte(s.color.r) || !in.byte(s.color.g) || !in.byte(s.color.b) || !in.byte(s.color.a))
            return false;
    if (!readCurve(in, "size", e.sizeCurve) || !readCurve(in, "speed", e.speedCurve))
        return false;
    std::string shape, edge;
    if (!in.expect("rotation") || !in.number(e.rotationSpeed) || !in.expect("emitter") || !in.word(shape))
        return false;
    // The position in the name table becomes the enum value, so the table must keep the order of
    // EmitterShape.
    const auto* name = std::find_if(std::begin(EmitterShapeNames), std::end(EmitterShapeNames),
                                    [&](const char* s) { return shape == s; });
    if (name == std::end(EmitterShapeNames))
        return false;
    e.shape = static_cast<EmitterShape>(name - std::begin(EmitterShapeNames));
    if (!in.number(e.size.x) || !in.number(e.size.y) || !in.number(e.inner) || !in.word(edge) ||
        (edge != "edge" && edge != "area"))
        return false;
    e.fromEdge = edge == "edge";
    if (!in.expect("bursts") || !in.number(n) || n > MaxEffectBursts)
        return false;
    e.bursts.resize(n);
    for (Burst& b : e.bursts)
        if (!in.number(b.time) || !in.number(b.count) || !in.number(b.interval))
            return false;
    if (!in.expect("gravity") || !in.number(e.gravity.x) || !in.number(e.gravity.y) || !in.expect("drag") ||
        !in.number(e.drag))
        return false;
    // The optional parts, in their order.
    std::string word;
    // `word` holds the next part's name that no branch has claimed yet; each branch clears it once
    // its part is read. An unknown name, or ranges placed after space, therefore stays in `word`
    // or in the text and fails the last test.
    const bool more = !in.atEnd();
    if (more && !in.word(word))
        return false;
    if (word == "ranges") {
        if (!in.number(e.ranges.life) || !in.number(e.ranges.size) || !in.number(e.ranges.speed) ||
            !in.number(e.ranges.rotation) || !in.number(e.ranges.gravity))
            return false;
        word.clear();
        if (!in.atEnd() && !in.word(word))
            return false;
    }
    if (word == "space") {
        std::string space;
        if (!in.word(space))
            return false;
        if (space == ParticleSpaceNames[0])
            e.space = ParticleSpace::Local;
        else if (space == ParticleSpaceNames[1])
            e.space = ParticleSpace::World;
        else
            return false;
        word.clear();
    }
    if (!word.empty() || !in.atEnd())
        return false;
    // A hand-edited file may list points out of order or out of range; here they are put right
    // instead of refused.
    e.normalise();
    effect = std::move(e);
    return true;
}

std::string effectCompanionPath(const std::string& partPath) { return partPath + ".fx"; }

fileio::WriteResult exportEffectFile(const std::string& path, const ParticleDesign& effect) {
    // The final line break does not upset reading, since atEnd() skips it.
    return fileio::writeFileSafely(path, std::string(EffectFileMarker) + effectText(effect) + '\n');
}

// A missing file is not an error here: the status becomes Read, `found` is false and `effect`
// keeps its value. Callers must look at `found` to tell this from a file that was read.
fileio::ReadResult importEffectFile(const std::string& path, ParticleDesign& effect, bool& found) {
    std::string text;
    fileio::ReadResult result = fileio::readFileBounded(path, MaxEffectFileBytes, text);
    found = result.status != fileio::ReadStatus::Missing;
    if (!found) {
        result.status = fileio::ReadStatus::Read;
        return result;
    }
    if (!result)
        return result;
    const std::size_t marker = std::strlen(EffectFileMarker);
    // The marker test must come first: once it matches, the text is at least as long as the
    // marker, and substr cannot throw for a start past the end.
    if (text.compare(0, marker, EffectFileMarker) != 0 || !readEffectText(text.substr(marker), effect)) {
        result.status = fileio::ReadStatus::Failed;
        result.reason = "not a particle effect file";
    }
    return result;
}

// An index outside 0 to 4, negative ones included, gives the last preset. The result is not
// normalised here, so the points below are listed in ascending t.
ParticleDesign effectPreset(int index) {
    ParticleDesign e;
    switch (index) {
    case 0: // fire: a flickering tongue, yellow to red to transparent, rising and shrinking
        e.gradient = {{0.f, {255, 230, 120, 255}},
                      {0.35f, {255, 120, 20, 230}},
                      {0.8f, {180, 30, 10, 120}},
                      {1.f, {60, 10, 5, 0}}};
        e.sizeCurve = {{0.f, 1.f}, {0.3f, 1.4f}, {1.f, 0.2f}};
        e.shape = EmitterShape::Line;
        e.size = {24.f, 0.f};
        e.gravity = {0.f, -40.f};
        e.drag = 0.5f;
        break;
    case 1: // smoke: grey puffs that grow, slow down and fade
        e.gradient = {{0.f, {90, 90, 90, 0}}, {0.15f, {110, 110, 110, 160}}, {1.f, {160, 160, 160, 0}}};
        e.sizeCurve = {{0.f, 0.5f}, {1.f, 3.f}};
        e.speedCurve = {{0.f, 1.f}, {1.f, 0.3f}};
        e.rotationSpeed = 20.f;
        e.shape = EmitterShape::Circle;
        e.size = {10.f, 0.f};
        e.gravity = {0.f, -15.f};
        e.drag = 0.8f;
        break;
    case 2: // sparks: a burst of hot points that fall and cool
        e.gradient = {{0.f, {255, 255, 220, 255}}, {0.5f, {255, 180, 60, 255}}, {1.f, {200, 60, 0, 0}}};
        e.sizeCurve = {{0.f, 1.f}, {1.f, 0.3f}};
        e.bursts = {{0.f, 40, 1.f}};
        e.gravity = {0.f, 120.f};
        e.drag = 1.5f;
        break;
    case 3: // rain: streaks from a wide line, falling fast
        e.gradient = {{0.f, {170, 190, 255, 200}}, {1.f, {170, 190, 255, 120}}};
        e.shape = EmitterShape::Line;
        e.size = {400.f, 0.f};
        e.gravity = {0.f, 600.f};
        break;
    case 4: // snow: white flakes drifting down from a wide line, turning
        e.gradient = {{0.f, {255, 255, 255, 0}},
                      {0.1f, {255, 255, 255, 230}},
                      {0.9f, {255, 255, 255, 230}},
                      {1.f, {255, 255, 255, 0}}};
        e.rotationSpeed = 45.f;
        e.shape = EmitterShape::Line;
        e.size = {400.f, 0.f};
        e.gravity = {0.f, 30.f};
        e.drag = 1.f;
        break;
    default: // magic: a glittering ring changing hue, pulsing in size
        e.gradient = {{0.f, {120, 80, 255, 0}},
                      {0.2f, {200, 120, 255, 255}},
                      {0.6f, {80, 220, 255, 200}},
                      {1.f, {255, 255, 255, 0}}};
        e.sizeCurve = {{0.f, 0.5f}, {0.5f, 1.5f}, {1.f, 0.f}};
        e.rotationSpeed = 180.f;
        e.shape = EmitterShape::Ring;
        e.size = {40.f, 0.f};
        e.inner = 30.f;
        e.bursts = {{0.f, 24, 2.f}};
        break;
    }
    return e;
}

// ------------------------------------------------------------------ tables

void ParticleDesignTables::build(const ParticleDesign& e, float systemLifeTime) {
    lifeTime = systemLifeTime;
    // The flags record which parts of the design differ from doing nothing; `speeds` may still be
    // switched on at the end.
    colours = !e.gradient.empty();
    sizes = !e.sizeCurve.empty();
    speeds = !e.speedCurve.empty();
    drags = e.drag != 0.f;
    falls = e.gravity != sf::Vector2f(0.f, 0.f);
    rotationSpeed = e.rotationSpeed;
    turns = e.rotationSpeed != 0.f || e.ranges.rotation != 0.f;
    ranges = e.ranges;
    ranged = e.ranges.any();
    world = e.space == ParticleSpace::World;
    gravity = e.gravity;
    // The ages: up to the longest life a particle may have.
    const float longest =
        std::isfinite(systemLifeTime) && systemLifeTime > 0.f ? systemLifeTime * (1.f + e.ranges.life) : 1.f;
    // Table positions per second of age. With a lifetime of 2 s and a life range of 0.5 the table
    // covers 3 s, so an age of 1.5 s falls at half of Steps. A lifetime that is not finite or not
    // positive counts as 1 s, which keeps this division valid.
    ageScale = float(Steps) / longest;
    for (int i = 0; i <= Steps; ++i) {
        const float age = static_cast<float>(i) * longest / float(Steps);
        const float d = drags ? std::exp(-e.drag * age) : 1.f;
        // The second value is the speed gained under a gravity of 1 while drag works against it.
        // For drag 0.5 at age 2 the first is exp(-1), about 0.368, and the second 0.632 / 0.5,
        // about 1.26 instead of 2. Without drag it is the age itself, which also avoids dividing
        // by zero.
        byAge[i] = {d, drags ? (1.f - d) / e.drag : age};
    }
    // The spare entry repeats the last, so blending position Steps with its neighbour stays inside
    // the array and changes nothing.
    byAge[Steps + 1] = byAge[Steps];
    // Every particle living the system's lifetime: its age is t times that
    // lifetime, at the same table positions, so the life-fraction entries
    // take the drag and the gravity factor too.
    const bool sameLives = !ranged;
    for (int i = 0; i <= Steps; ++i) {
        const float t = static_cast<float>(i) / float(Steps);
        Entry& entry = byLife[i];
        // byAge must be filled before this loop. With ranges the factor is 1, so drag is then not
        // contained in this column.
        entry.speed = ParticleDesign::curveAt(e.speedCurve, t) * (sameLives ? byAge[i].drag : 1.f);
        entry.size = ParticleDesign::curveAt(e.sizeCurve, t);
        entry.fall = byAge[i].fall;
        entry.colour = e.colorAt(t);
    }
    byLife[Steps + 1] = byLife[Steps];
    // The speed column now carries the drag, so it matters even when the design has no speed
    // curve.
    if (sameLives && drags)
        speeds = true;
}

// ------------------------------------------------- the system's effect hooks

void ParticleSystem::setDesign(const ParticleDesign& effect) {
    std::lock_guard<std::recursive_mutex> lock(updateMutex);
    // Normalised on a copy, since the caller's design is const, and before active() is asked, so
    // that values normalising resets to the default do not count as a design.
    ParticleDesign sorted = effect;
    sorted.normalise();
    effectTime_ = sf::Time::Zero;
    // effect_ and tables_ are set and cleared together; a null effect_ is what hasDesign() reports
    // as no design.
    if (!sorted.active()) {
        effect_.reset();
        tables_.reset();
        return;
    }
    if (effect_)
        *effect_ = std::move(sorted);
    else
        effect_ = std::make_unique<ParticleDesign>(std::move(sorted));
    if (!tables_)
        tables_ = std::make_unique<ParticleDesignTables>();
    // The tables depend on lifeTime as it is now, so a different lifetime needs them built again.
    tables_->build(*effect_, lifeTime);
}

void ParticleSystem::restartEffectClock() {
    std::lock_guard<std::recursive_mutex> lock(updateMutex);
    effectTime_ = sf::Time::Zero;
}

ParticleDesign ParticleSystem::design() const {
    std::lock_guard<std::recursive_mutex> lock(updateMutex);
    return effect_ ? *effect_ : ParticleDesign{};
}

bool ParticleSystem::hasDesign() const {
    std::lock_guard<std::recursive_mutex> lock(updateMutex);
    return effect_ != nullptr;
}

// Call only while a design is set: effect_ is used without a null check.
sf::Vector2f ParticleSystem::effectSpawnOffset() const { return effect_->spawnOffset(); }

void ParticleSystem::runEffectBursts(sf::Time dt) {
    // Taken before the clock moves on, so this step begins exactly where the last one ended. After
    // setDesign or restartEffectClock it is 0, and a burst at time 0 falls into the first step
    // longer than zero.
    const float from = effectTime_.asSeconds();
    effectTime_ += dt;
    const int count = effect_->burstCountBetween(from, effectTime_.asSeconds());
    matchVertexCount();
    // The first spawn that fails ends the burst; the particles left over are dropped, as the clock
    // has already passed them.
    for (int i = 0; i < count; ++i)
        if (!spawnOne())
            break;
}
