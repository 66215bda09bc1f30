// Game data made through the editor's own widgets: markers of every shape
// from "Add item" and by a click in the Main view, two types with defaults in
// "Types", properties of every type in "Custom properties" (a point moved by
// its handle in the Main view), saved, reopened with nothing lost, and saved
// again byte for byte.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/Names.h"
#include "support/EditorHarnessUI.h"

using orntest::EditorHarness;

namespace {

// Scrolls the Properties window with the wheel until `label` is in its view
// (the list of properties grows past the window's height).
void reveal(EditorHarness& h, const std::string& window, const std::string& label) {
    if (window != "Properties")
        return;
    sf::Vector2i at;
    ASSERT_TRUE(h.widgetCentre(window, label, at)) << label << " is not drawn";
    for (int i = 0; i < 40 && h.widgetCentre(window, label, at); ++i) {
        const int bottom = static_cast<int>(h.editor->getSize().y) - 30;
        const int top = 300;
        if (at.y >= top && at.y <= bottom)
            return;
        h.wheel(at.y > bottom ? -1.f : 1.f, at.x, (top + bottom) / 2);
        h.frames(2);
    }
    FAIL() << label << " was not brought into view";
}

void typeInto(EditorHarness& h, const std::string& window, const std::string& field, const std::string& text) {
    ASSERT_NO_FATAL_FAILURE(reveal(h, window, field));
    ASSERT_TRUE(h.clickWidget(window, field)) << field;
    h.text(text);
    h.frames(2);
}

// Opens the combo `combo` of `window` and picks `choice` from its list (a popup of its own).
void choose(EditorHarness& h, const std::string& window, const std::string& combo, const std::string& choice) {
    ASSERT_NO_FATAL_FAILURE(reveal(h, window, combo));
    ASSERT_TRUE(h.clickWidget(window, combo)) << combo;
    h.frames(1);
    // Inside a modal dialog the list is a popup one level deeper.
    const std::string list = window == "Properties" ? "##Combo_00" : "##Combo_01";
    ASSERT_TRUE(h.clickWidget(list, choice)) << combo << ": " << choice;
    h.frames(1);
}

// A property added to what `window` shows through its add row.
void addProperty(EditorHarness& h, const std::string& window, const std::string& name, const std::string& type) {
    ASSERT_NO_FATAL_FAILURE(typeInto(h, window, "New property name", name));
    ASSERT_NO_FATAL_FAILURE(choose(h, window, "New property type", type));
    ASSERT_NO_FATAL_FAILURE(reveal(h, window, "Add property"));
    ASSERT_TRUE(h.clickWidget(window, "Add property"));
    h.frames(1);
}

const orn::Property* property(const Object& item, const std::string& name) {
    return orn::findProperty(item.properties, name);
}

} // namespace

TEST(GameDataUI, PropertiesTypesAndMarkersMadeInTheEditorSurviveSaveAndReload) {
    EditorHarness h;
    ASSERT_TRUE(h.start());
    h.openNewLevel("quest");
    orntest::writeFile("Projects/quest/door.ogg", "sound");
    h.frames(2);
    Scene& scene = h.editor->scene;

    // Markers of every shape from "Add item".
    const char* names[] = {"spawn", "area", "wall", "path"};
    for (int shape = 0; shape < 4; ++shape) {
        h.editor->addItemKind = orn::MarkerChoice;
        h.editor->addMarkerShape = static_cast<orn::MarkerShape>(shape);
        h.editor->buffers.itemName.assign(256, '\0');
        h.editor->state = StateAddItem;
        h.frames(2);
        ASSERT_NO_FATAL_FAILURE(typeInto(h, "Add item", "Marker name", names[shape]));
        ASSERT_TRUE(h.clickWidget("Add item", "OK"));
        h.frames(1);
        ASSERT_TRUE(scene.items.contains(names[shape])) << names[shape];
        ASSERT_TRUE(scene.items.at(names[shape]).marker);
        EXPECT_EQ(scene.items.at(names[shape]).marker->shape, static_cast<orn::MarkerShape>(shape));
        EXPECT_EQ(scene.selectedName, names[shape]);
    }
    // And one placed by a click in the view.
    h.editor->placeMarkerShape = orn::MarkerShape::Rectangle;
    h.click(h.worldToWindow({-150.f, 90.f}).x, h.worldToWindow({-150.f, 90.f}).y);
    h.frames(2);
    h.editor->placeMarkerShape.reset();
    ASSERT_TRUE(scene.items.contains("marker1"));
    EXPECT_NEAR(scene.items.at("marker1").marker->transform.getPosition().x, -150.f, 2.f);
    EXPECT_EQ(scene.selectedName, "marker1");

    // Two types with defaults.
    h.editor->state = StateTypes;
    h.frames(2);
    for (const char* type : {"Door", "Spawn"}) {
        ASSERT_NO_FATAL_FAILURE(typeInto(h, "Types", "New type name", type));
        ASSERT_TRUE(h.clickWidget("Types", "Add type"));
        h.frames(2);
    }
    ASSERT_TRUE(h.clickWidget("Types", "Door"));
    h.frames(2);
    ASSERT_NO_FATAL_FAILURE(addProperty(h, "Types", "locked", "bool"));
    ASSERT_NO_FATAL_FAILURE(addProperty(h, "Types", "key", "string"));
    ASSERT_TRUE(h.clickWidget("Types", "Spawn"));
    h.frames(2);
    ASSERT_NO_FATAL_FAILURE(addProperty(h, "Types", "team", "int"));
    ASSERT_TRUE(h.clickWidget("Types", "Close"));
    h.frames(2);
    ASSERT_EQ(scene.types.size(), 2u);
    ASSERT_EQ(orn::findType(scene.types, "Door")->defaults.size(), 2u);

    // The area: a Door with properties of every type.
    ASSERT_TRUE(h.editor->scene.items.contains("area"));
    scene.items.at("area").selected = true;
    scene.select("area", KindMarker);
    scene.properties.openSections = 1u << PropertiesPanel::CustomProperties;
    h.frames(2);
    ASSERT_NO_FATAL_FAILURE(choose(h, "Properties", "Type", "type Door"));
    EXPECT_EQ(scene.items.at("area").type, "Door");
    // The inherited default overridden by its checkbox.
    ASSERT_NO_FATAL_FAILURE(reveal(h, "Properties", "Property value locked"));
    ASSERT_TRUE(h.clickWidget("Properties", "Property value locked"));
    h.frames(2);
    ASSERT_NE(property(scene.items.at("area"), "locked"), nullptr);
    EXPECT_EQ(property(scene.items.at("area"), "locked")->value, orn::PropertyValue(true));

    ASSERT_NO_FATAL_FAILURE(addProperty(h, "Properties", "hp", "int"));
    ASSERT_NO_FATAL_FAILURE(addProperty(h, "Properties", "speed", "float"));
    ASSERT_NO_FATAL_FAILURE(addProperty(h, "Properties", "message", "string"));
    ASSERT_NO_FATAL_FAILURE(addProperty(h, "Properties", "tint", "color"));
    ASSERT_NO_FATAL_FAILURE(addProperty(h, "Properties", "exit", "point"));
    ASSERT_NO_FATAL_FAILURE(addProperty(h, "Properties", "sound", "file"));
    ASSERT_NO_FATAL_FAILURE(addProperty(h, "Properties", "start", "item"));
    sf::Vector2i at;
    ASSERT_NO_FATAL_FAILURE(reveal(h, "Properties", "Property value hp"));
    ASSERT_TRUE(h.widgetCentre("Properties", "Property value hp", at));
    h.drag(at, at + sf::Vector2i(60, 0));
    h.frames(2);
    ASSERT_NO_FATAL_FAILURE(reveal(h, "Properties", "Property value speed"));
    ASSERT_TRUE(h.widgetCentre("Properties", "Property value speed", at));
    h.drag(at, at + sf::Vector2i(40, 0));
    h.frames(2);
    ASSERT_NO_FATAL_FAILURE(typeInto(h, "Properties", "Property value message", "Open the gate"));
    ASSERT_NO_FATAL_FAILURE(reveal(h, "Properties", "Property value tint"));
    ASSERT_TRUE(h.widgetCentre("Properties", "Property value tint", at));
    h.drag(at, at - sf::Vector2i(80, 0));
    h.frames(2);
    ASSERT_NO_FATAL_FAILURE(choose(h, "Properties", "Property value sound", "door.ogg"));
    ASSERT_NO_FATAL_FAILURE(choose(h, "Properties", "Property value start", "spawn"));
    h.frames(2);
    // The point property: its handle dragged in the Main view.
    const sf::Vector2i handle = h.worldToWindow({0.f, 0.f});
    h.drag(handle, h.worldToWindow({64.f, -32.f}));
    h.frames(2);

    const Object& area = scene.items.at("area");
    for (const char* name : {"hp", "speed", "message", "tint", "exit", "sound", "start"})
        ASSERT_NE(property(area, name), nullptr) << name;
    EXPECT_GT(std::get<int>(property(area, "hp")->value), 0);
    EXPECT_GT(std::get<double>(property(area, "speed")->value), 0.0);
    EXPECT_EQ(std::get<std::string>(property(area, "message")->value), "Open the gate");
    EXPECT_NE(std::get<sf::Color>(property(area, "tint")->value), sf::Color::White);
    const sf::Vector2f exit = std::get<sf::Vector2f>(property(area, "exit")->value);
    EXPECT_NEAR(exit.x, 64.f, 2.f * h.editor->camera.zoom);
    EXPECT_NEAR(exit.y, -32.f, 2.f * h.editor->camera.zoom);
    EXPECT_EQ(std::get<orn::FilePath>(property(area, "sound")->value).path, "door.ogg");
    EXPECT_EQ(std::get<orn::ItemRef>(property(area, "start")->value).name, "spawn");
    const orn::PropertyList madeProperties = area.properties;
    const orn::TypeTable madeTypes = scene.types;

    // Saved, reopened: everything is there, and the next save writes the same bytes.
    h.tap(sf::Keyboard::S, true);
    const std::string saved = orntest::readFile("Projects/quest.orn");
    ASSERT_NE(saved.find("#level_data 1\n"), std::string::npos);
    ASSERT_TRUE(h.restart());
    h.frames(2);
    ASSERT_TRUE(h.clickWidget("Setup", "Projects/quest"));
    h.frames(2);
    Scene& reopened = h.editor->scene;
    EXPECT_EQ(reopened.types, madeTypes);
    ASSERT_TRUE(reopened.items.contains("area"));
    EXPECT_EQ(reopened.items.at("area").properties, madeProperties);
    EXPECT_EQ(reopened.items.at("area").type, "Door");
    for (const char* name : {"spawn", "area", "wall", "path", "marker1"})
        ASSERT_TRUE(reopened.items.contains(name) && reopened.items.at(name).marker) << name;
    h.tap(sf::Keyboard::S, true);
    EXPECT_EQ(orntest::readFile("Projects/quest.orn"), saved);
}
