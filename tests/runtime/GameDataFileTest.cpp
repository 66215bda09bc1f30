// Custom properties, item types and markers in the project file: the section
// after the item lines round-trips exactly, leaves the item lines as they
// would be without it, and a damaged or foreign section loses only itself.
#include <gtest/gtest.h>

#include "model/LevelModel.h"
#include "model/ProjectSection.h"
#include "particles/ParticleSystem.h"
#include "support/TempDir.h"
#include "tilemap/TileMap.h"

using namespace orn;

namespace {

// Text that no token-based format could hold as it is.
const std::string AwkwardText = std::string("two words\nsecond \"line\" \\ tab\t cr\r bell\x07 end \xc3\xa9") + '\0';

// Gives one property for each kind of value listed here. The prefix goes into every name, so a
// level's list and an item's list stay distinct; "level " also makes names that hold a space, such
// as "level flag".
PropertyList everyType(const std::string& prefix) {
    // 0.1 has no exact binary form, so comparing it for equality after a load holds only if it was
    // written with enough digits. The sound's path holds a space, which would split it in two in a
    // format that separates by blanks.
    return {
        {prefix + "flag", true},
        {prefix + "count", -42},
        {prefix + "speed", 0.1},
        {prefix + "text", AwkwardText},
        {prefix + "tint", sf::Color(1, 2, 3, 4)},
        {prefix + "target", sf::Vector2f(12.5f, -3.25f)},
        {prefix + "sound", FilePath{"Projects/lvl/door open.ogg"}},
        {prefix + "link", ItemRef{"spawn"}},
    };
}

// A level with one item of each kind; `withData` adds properties of every
// type, two types with defaults and a marker of every shape.
void fill(LevelModel& level, bool withData) {
    // The references to the door and the ground are written through again after more items are
    // added below, so this relies on the container keeping its elements in place as it grows.
    Object& sprite = level.items["door"];
    sprite.kind = KindSprite;
    sprite.makeSprite();
    sprite.color = sf::Color::White;
    sprite.sprite->setPosition(10.f, 20.f);
    Object& map = level.items["ground"];
    map.kind = KindTileMap;
    map.makeTileMap();
    // The map needs its size first: tiles[1][1] exists only once there are two rows and two
    // columns.
    map.tileMap->resize({2, 2});
    map.tileMap->tiles[1][1] = 3;
    Object& fire = level.items["fire"];
    fire.kind = KindParticleSystem;
    fire.makeParticleSystem();
    // Both variants share everything above this line, which is what lets a test compare their item
    // lines character by character.
    if (!withData)
        return;
    level.levelProperties = everyType("level ");
    level.types = {{"Door", {{"locked", true}, {"key", std::string("gold")}}},
                   {"Spawn", {{"team", 1}, {"facing", sf::Vector2f(1.f, 0.f)}}}};
    sprite.type = "Door";
    // Overrides only "key". "locked" stays with the type, so the item's own list has one entry
    // before and after a load; a default copied into the item would show as a difference.
    sprite.properties = {{"key", std::string("silver")}};
    map.properties = everyType("");
    const MarkerShape shapes[] = {MarkerShape::Point, MarkerShape::Rectangle, MarkerShape::Polygon,
                                  MarkerShape::Polyline};
    // Runs parallel to the shapes: the same index gives "spawn" a point, "trigger area" a
    // rectangle, "wall" a polygon and "patrol" a polyline.
    const char* names[] = {"spawn", "trigger area", "wall", "patrol"};
    for (int i = 0; i < 4; ++i) {
        Object& m = level.items[names[i]];
        m.kind = KindMarker;
        // A failed ASSERT returns from this helper only, not from the test that called it, and it
        // compiles here because the helper returns void.
        ASSERT_TRUE(m.makeMarker(shapes[i]));
        // Gives the layers -2, -1, 0 and 1, so negative numbers go through the file too.
        m.layer = static_cast<std::int8_t>(i - 2);
        m.visible = i != 3;
        m.color = sf::Color(200, 100, 0, 255);
        // A third cannot be held exactly and 1e-7 vanishes in fixed notation with six decimals, so
        // both catch a writer that rounds.
        m.marker->transform.setPosition(1.f / 3.f, 1e-7f);
        m.marker->transform.setRotation(33.3f);
        m.marker->transform.setScale(2.f, 0.5f);
        m.marker->size = {100.25f, 40.f};
    }
    level.items["spawn"].type = "Spawn";
    level.items["trigger area"].properties = {{"message", std::string("You found \"the\" key!\n")}};
    // One point more than makeMarker supplied, so a reader that only made a fresh polygon would
    // not pass for one that read the points.
    level.items["wall"].marker->points.push_back({-5.5f, 7.75f});
}

} // namespace

// Equal text alone would not prove much: a value the writer drops is missing from both texts. That
// is why the loaded values are also compared with those of the level first filled.
TEST(GameDataFile, SaveLoadSaveIsByteIdenticalAndKeepsEveryValue) {
    LevelModel level;
    fill(level, true);
    const std::string text = level.projectText();

    LevelModel again;
    orntest::TempDir dir;
    orntest::writeFile(dir.file("lvl.orn"), text);
    LoadReport report;
    ASSERT_TRUE(again.load(dir.file("lvl.orn"), &report));
    // The report's first line is the failure message; the check for an empty list is needed
    // because front() on one is undefined.
    EXPECT_TRUE(report.empty()) << (report.lines().empty() ? "" : report.lines().front());
    EXPECT_EQ(again.projectText(), text);

    EXPECT_EQ(again.levelProperties, level.levelProperties);
    EXPECT_EQ(again.types, level.types);
    for (const auto& [name, item] : level.items) {
        // Null means that the item did not arrive. The ASSERT stops the test there, before the
        // pointer is used.
        const Object* read = again.items.find(name);
        ASSERT_NE(read, nullptr) << name;
        EXPECT_EQ(read->type, item.type) << name;
        EXPECT_EQ(read->properties, item.properties) << name;
        EXPECT_EQ(read->kind, item.kind) << name;
        // Compares presence first: both sides have a marker or neither does, so the contents can
        // be dereferenced below.
        ASSERT_EQ(read->marker != nullptr, item.marker != nullptr) << name;
        if (item.marker) {
            EXPECT_TRUE(*read->marker == *item.marker) << name;
            EXPECT_EQ(read->layer, item.layer) << name;
            EXPECT_EQ(read->visible, item.visible) << name;
            EXPECT_EQ(read->color, item.color) << name;
            EXPECT_FALSE(read->hasDrawable()) << name;
        }
    }
    // Checked against the constant itself, not the other level, so text spoiled while the level
    // was being filled would show. The map's prefix is empty, hence the plain name "text".
    EXPECT_EQ(std::get<std::string>(findProperty(again.items["ground"].properties, "text")->value), AwkwardText);
}

TEST(GameDataFile, CutAfterTheItemLinesIsTheLevelWithoutGameData) {
    LevelModel with, without;
    fill(with, true);
    fill(without, false);
    const std::string full = with.projectText();
    const std::string plain = without.projectText();
    // The leading newline finds the marker only at the start of a line. It belongs to the last
    // item line, so the cut keeps it: with the newline at index 200, the first 201 characters
    // remain.
    const std::size_t section = full.find(std::string("\n") + projectfile::SectionMarker + " ");
    ASSERT_NE(section, std::string::npos);
    EXPECT_EQ(full.substr(0, section + 1), plain);
    // Nothing of the game data reaches the item lines: the announced count is
    // that of the drawable items alone.
    EXPECT_NE(plain.find("#other_objects\n3\n"), std::string::npos);
    // The plain text equals the head of the full one, so this also shows that no marker name got
    // into the item lines of the level with game data.
    EXPECT_EQ(plain.find("spawn"), std::string::npos);
}

TEST(GameDataFile, LevelWithoutGameDataHasNoSection) {
    LevelModel level;
    fill(level, false);
    EXPECT_EQ(level.projectText().find(projectfile::SectionMarker), std::string::npos);
}

TEST(GameDataFile, UnknownBlocksAreKeptAndWrittenBack) {
    LevelModel level;
    fill(level, false);
    // The number after a block's name is how many lines follow, so a reader can step over a block
    // it does not know. The unknown block stands before the known one here, which makes the change
    // of order on writing visible.
    const std::string text = level.projectText() + "#level_data 1\n#block tile_flips 2\nground 1 1 h\n\"x y\" 0 0 v\n" +
                             "#block level_properties 1\n\"gravity\" float 9.8\n";
    orntest::TempDir dir;
    orntest::writeFile(dir.file("lvl.orn"), text);
    LevelModel again;
    LoadReport report;
    ASSERT_TRUE(again.load(dir.file("lvl.orn"), &report));
    // A block that is kept does not count as lost data, even though nothing here understands it.
    EXPECT_FALSE(report.dropsData());
    ASSERT_EQ(again.keptBlocks.size(), 1u);
    // The lines are held as raw text, quotes included, since writing them back unchanged depends
    // on it.
    EXPECT_EQ(again.keptBlocks[0].lines, (std::vector<std::string>{"ground 1 1 h", "\"x y\" 0 0 v"}));
    ASSERT_EQ(again.levelProperties.size(), 1u);
    // The known block is written first, the kept one after it, unchanged.
    EXPECT_EQ(again.projectText(), level.projectText() + "#level_data 1\n#block level_properties 1\n"
                                                         "\"gravity\" float 9.8\n#block tile_flips 2\n"
                                                         "ground 1 1 h\n\"x y\" 0 0 v\n");
}

TEST(GameDataFile, DamagedSectionLosesOnlyWhatCannotBeRead) {
    struct Case {
        const char* what;
        std::string section;
        bool complete;          // load() reports the whole file read
        std::size_t properties; // level properties that arrive
        std::size_t markers;    // markers that arrive
        const char* note;       // a report line holds this
    };
    // A readable line to stand beside the damaged ones, showing whether the rest of a block
    // survives.
    const std::string prop = "\"a\" int 1\n";
    const std::string marker = "\"m\" 0 1 255 255 255 255 point 0 0 0 1 1 0 0\n";
    // Damage to the frame (version, block header, line count) ends the reading and makes load()
    // return false. Damage within a block costs that line alone and load() still returns true: of
    // "b" int x, "a" int 1 and "c" bool 2 only "a" arrives, so one property is expected.
    const std::vector<Case> cases = {
        {"another version", "#level_data 2\n#block level_properties 1\n" + prop, false, 0, 0, "version"},
        {"block longer than the file", "#level_data 1\n#block level_properties 5\n" + prop, false, 0, 0,
         "promises more lines"},
        {"header not a block", "#level_data 1\n" + prop, false, 0, 0, "could not be read"},
        {"bad value, rest kept", "#level_data 1\n#block level_properties 3\n\"b\" int x\n" + prop + "\"c\" bool 2\n",
         true, 1, 0, "line 1 of the level_properties data could not be read"},
        {"unknown type", "#level_data 1\n#block level_properties 2\n\"b\" vector 1\n" + prop, true, 1, 0,
         "could not be read"},
        {"unclosed quote", "#level_data 1\n#block level_properties 2\n\"b string \"x\n" + prop, true, 1, 0,
         "could not be read"},
        {"repeated name", "#level_data 1\n#block level_properties 2\n" + prop + prop, true, 1, 0,
         "repeats a property name"},
        {"entry of no item", "#level_data 1\n#block entries 1\nproperty \"ghost\" \"a\" int 1\n", true, 0, 0,
         "names no item \"ghost\""},
        {"marker named like an item",
         "#level_data 1\n#block markers 2\n" + marker + "\"door\" 0 1 0 0 0 255 point 0 0 0 1 1 0 0\n", true, 0, 2,
         "the marker is now \"door2\""},
        {"polygon count beyond its line",
         "#level_data 1\n#block markers 1\n"
         "\"p\" 0 1 0 0 0 255 polygon 0 0 0 1 1 0 0 99999999 1 1\n",
         true, 0, 0, "could not be read"},
    };
    for (const Case& c : cases) {
        LevelModel plain;
        fill(plain, false);
        orntest::TempDir dir;
        orntest::writeFile(dir.file("lvl.orn"), plain.projectText() + c.section);
        LevelModel level;
        LoadReport report;
        // False is the expected result in some cases, and what arrived is still examined
        // afterwards.
        EXPECT_EQ(level.load(dir.file("lvl.orn"), &report), c.complete) << c.what;
        EXPECT_FALSE(report.refused) << c.what;
        // With the renamed marker the level holds five items, two of them markers, which leaves
        // the three of the item lines. The subtraction is unsigned: too few items would wrap to a
        // huge number and fail as well.
        EXPECT_EQ(level.items.size() - c.markers, 3u) << c.what; // the item lines always arrive
        EXPECT_EQ(level.levelProperties.size(), c.properties) << c.what;
        bool noted = false;
        for (const std::string& line : report.lines())
            noted = noted || line.find(c.note) != std::string::npos;
        EXPECT_TRUE(noted) << c.what;
        // Holds even where load() returned true, so a caller that wants to know of losses must ask
        // the report, not the return value.
        EXPECT_TRUE(report.dropsData()) << c.what;
    }
}

TEST(GameDataFile, QuotedTextRoundTripsEveryByte) {
    std::string all;
    // The counter is an int because a char could not reach 256 and the loop would not end.
    for (int c = 0; c < 256; ++c)
        all += static_cast<char>(c);
    // Qualified because a std::string argument also brings namespace std into the lookup, where a
    // quoted() exists too.
    const std::string q = orn::quoted(all);
    // The section is read line by line, so a raw newline within a quoted text would break its
    // entry apart.
    EXPECT_EQ(q.find('\n'), std::string::npos);
    std::string back;
    // Goes in as the index of the opening quote and comes back as the index just past the closing
    // one, where " rest" begins.
    std::size_t at = 0;
    ASSERT_TRUE(orn::readQuoted(q + " rest", at, back));
    EXPECT_EQ(back, all);
    EXPECT_EQ(at, q.size());
    // In order: no closing quote, an unknown escape, a hex escape one digit short, no opening
    // quote, and a raw newline.
    for (const char* bad : {"\"open", "\"bad \\q escape\"", "\"\\x4\"", "no quote", "\"line\nfeed\""}) {
        std::size_t from = 0;
        EXPECT_FALSE(orn::readQuoted(bad, from, back)) << bad;
    }
}

TEST(GameDataFile, TypesFileRoundTripsAndARefusedOneChangesNothing) {
    // "Coin" has no defaults, so a type must survive even when no default line mentions it.
    const TypeTable types = {{"Door", {{"locked", true}, {"opens", sf::Vector2f(0.f, -32.f)}}}, {"Coin", {}}};
    TypeTable read;
    std::string reason;
    ASSERT_TRUE(projectfile::readTypesFile(projectfile::typesFileText(types), read, reason)) << reason;
    EXPECT_EQ(read, types);
    // A foreign header, a default for an undeclared type, and a type declared twice. The last two
    // follow valid text, so the fault appears after good lines were read; the caller's table may
    // therefore be replaced only once the whole text is accepted.
    for (const std::string& bad :
         {std::string("#1.3\n"), projectfile::typesFileText(types) + "default \"Nope\" \"a\" int 1\n",
          projectfile::typesFileText(types) + "type \"Door\"\n"}) {
        TypeTable kept = types;
        EXPECT_FALSE(projectfile::readTypesFile(bad, kept, reason)) << bad;
        EXPECT_FALSE(reason.empty());
        EXPECT_EQ(kept, types);
    }
}

TEST(GameDataFile, EffectivePropertiesShowDefaultsNotOverridden) {
    const TypeTable types = {{"Door", {{"locked", true}, {"key", std::string("gold")}}}};
    std::vector<bool> inherited;
    // The item's own properties come first, then the defaults it does not override: "key" precedes
    // "locked" although the type lists them the other way round.
    const PropertyList shown = effectiveProperties(types, "Door", {{"key", std::string("silver")}}, &inherited);
    ASSERT_EQ(shown.size(), 2u);
    // The extra parentheses keep the macro from taking the comma inside the braces as the end of
    // an argument.
    EXPECT_EQ(shown[0], (Property{"key", std::string("silver")}));
    EXPECT_EQ(shown[1], (Property{"locked", true}));
    // Runs parallel to the returned list: false for the item's own "key", true for "locked" from
    // the type.
    EXPECT_EQ(inherited, (std::vector<bool>{false, true}));
    EXPECT_EQ(effectiveProperties(types, "Unknown", {}).size(), 0u);
}

TEST(GameDataFile, EntriesRenamedOnLoadKeepTheirDataAndReferencesFollow) {
    // An item line whose name leads out of the folder and a marker of a taken
    // name are renamed by the reader; what the section says of them follows.
    const std::string text = "#1.3\n#texture_loc\n0\n#other_objects\n1\n"
                             "../door 255 255 255 255 2 -1 -1 -1 1 0 2 0 0 0 1 1 0 0 0 0 0 0 \n"
                             "#level_data 1\n#block markers 1\n"
                             "\"__door\" 0 1 0 0 0 255 point 0 0 0 1 1 0 0\n"
                             "#block entries 3\nproperty \"../door\" \"to\" item \"__door\"\n"
                             "type \"../door\" \"Door\"\nproperty \"__door\" \"back\" item \"../door\"\n";
    orntest::TempDir dir;
    orntest::writeFile(dir.file("lvl.orn"), text);
    LevelModel level;
    LoadReport report;
    level.load(dir.file("lvl.orn"), &report);
    // Sorted by whether they hold a marker, because the test does not fix the names the reader
    // chooses.
    std::vector<std::string> sprites, markers;
    for (const auto& [name, item] : level.items)
        (item.marker ? markers : sprites).push_back(name);
    ASSERT_EQ(sprites.size(), 1u);
    ASSERT_EQ(markers.size(), 1u);
    EXPECT_NE(sprites[0], "../door");
    EXPECT_NE(markers[0], sprites[0]);
    const Object& door = level.items.at(sprites[0]);
    EXPECT_EQ(door.type, "Door");
    ASSERT_EQ(door.properties.size(), 1u);
    // The file says "__door" here, meaning the marker as the file names it. References must follow
    // the names as written, even if the sprite has taken that very name on loading.
    EXPECT_EQ(std::get<ItemRef>(door.properties[0].value).name, markers[0]);
    const Object& marker = level.items.at(markers[0]);
    ASSERT_EQ(marker.properties.size(), 1u);
    // The way back: "../door" no longer exists as a name and must have become the sprite's new
    // one.
    EXPECT_EQ(std::get<ItemRef>(marker.properties[0].value).name, sprites[0]);
}
