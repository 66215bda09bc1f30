// Sprite runs drawn with one call: which sprites share a call, and that the
// picture is the one the sprites give when each draws itself (a tinted one
// as if the tint were its colour).
#include <gtest/gtest.h>

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/Sprite.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <string>
#include <vector>

#include "model/SpriteBatch.h"

namespace {

sf::Texture patternTexture(unsigned width, unsigned height, unsigned seed) {
    sf::Image image;
    image.create(width, height);
    for (unsigned x = 0; x < width; ++x)
        for (unsigned y = 0; y < height; ++y)
            image.setPixel(x, y,
                           sf::Color(static_cast<sf::Uint8>(x * 40 + seed), static_cast<sf::Uint8>(y * 25),
                                     static_cast<sf::Uint8>(seed * 70), static_cast<sf::Uint8>(y % 2 ? 255 : 120)));
    sf::Texture texture;
    texture.loadFromImage(image);
    return texture;
}

struct Item {
    char texture; // 'a', 'b' or '-' (none)
    sf::BlendMode blend;
};

TEST(SpriteBatch, ConsecutiveSpritesOfOneTextureAndBlendModeShareADrawCall) {
    const sf::Texture a = patternTexture(8, 8, 1), b = patternTexture(8, 8, 2);
    const struct {
        const char* label;
        std::vector<Item> items;
        std::size_t calls;
    } cases[] = {
        {"one sprite", {{'a', sf::BlendAlpha}}, 1},
        {"one run", {{'a', sf::BlendAlpha}, {'a', sf::BlendAlpha}, {'a', sf::BlendAlpha}, {'a', sf::BlendAlpha}}, 1},
        {"texture changes",
         {{'a', sf::BlendAlpha}, {'a', sf::BlendAlpha}, {'b', sf::BlendAlpha}, {'a', sf::BlendAlpha}},
         3},
        {"blend mode changes",
         {{'a', sf::BlendAlpha}, {'a', sf::BlendAdd}, {'a', sf::BlendAdd}, {'a', sf::BlendAlpha}},
         3},
        {"no texture draws nothing", {{'a', sf::BlendAlpha}, {'-', sf::BlendAdd}, {'a', sf::BlendAlpha}}, 1},
        {"nothing", {{'-', sf::BlendAlpha}}, 0},
    };
    sf::RenderTexture target;
    ASSERT_TRUE(target.create(32, 32));
    for (const auto& c : cases) {
        std::vector<sf::Sprite> sprites;
        for (const Item& item : c.items)
            sprites.push_back(item.texture == '-' ? sf::Sprite() : sf::Sprite(item.texture == 'a' ? a : b));
        SpriteBatch batch;
        for (std::size_t i = 0; i < sprites.size(); ++i)
            batch.add(target, sprites[i], sf::Transform::Identity, c.items[i].blend);
        batch.flush(target);
        batch.flush(target); // an empty run draws nothing
        EXPECT_EQ(batch.drawCalls(), c.calls) << c.label;
    }
}

// Overlapping translucent sprites at fractional positions, rotated, scaled,
// mirrored and with sub-rectangles, under a parent transform, some of them
// outside the view (which is turned for one of the pictures).
TEST(SpriteBatch, BatchedRunsGiveThePictureOfSpritesDrawnOneByOne) {
    const sf::Texture a = patternTexture(13, 9, 3);
    std::vector<sf::Sprite> sprites;
    for (int i = 0; i < 60; ++i) {
        sf::Sprite sprite(a);
        const float spread = i < 40 ? 1.f : 4.f; // the last ones mostly out of view
        sprite.setPosition(3.3f + static_cast<float>(i * 7 % 50) * spread - (i % 2 ? 0.f : 60.f * (spread - 1.f)),
                           2.7f + static_cast<float>(i * 11 % 45) * spread);
        sprite.setRotation(static_cast<float>(i) * 17.5f);
        sprite.setScale(0.6f + static_cast<float>(i % 4) * 0.7f, i % 5 == 2 ? -1.4f : 1.1f);
        sprite.setOrigin(4.5f, 2.f);
        if (i % 3 == 1)
            sprite.setTextureRect(sf::IntRect(2, 1, 7, 6));
        if (i % 7 == 3)
            sprite.setTextureRect(sf::IntRect(12, 0, -10, 9));
        sprite.setColor(sf::Color(255, static_cast<sf::Uint8>(150 + i * 2), 200, static_cast<sf::Uint8>(130 + i * 2)));
        sprites.push_back(sprite);
    }
    sf::Transform parent;
    parent.translate(5.f, -3.f).rotate(8.f).scale(1.2f, 1.2f);
    // Small sprites (5.2 x 3.6) along the view's edges, alternately just
    // inside it (a strip of them showing) and just outside.
    std::vector<sf::Sprite> edges;
    for (int i = 0; i < 24; ++i) {
        sf::Sprite sprite(a);
        sprite.setScale(0.4f, 0.4f);
        const float along = 4.f + static_cast<float>(i / 4) * 13.f;
        const bool in = (i / 4) % 2 == 0;
        switch (i % 4) {
        case 0: sprite.setPosition(along, in ? -0.5f : -3.7f); break;
        case 1: sprite.setPosition(in ? -0.5f : -5.3f, along); break;
        case 2: sprite.setPosition(along, in ? 76.9f : 80.1f); break;
        default: sprite.setPosition(in ? 75.3f : 80.1f, along); break;
        }
        edges.push_back(sprite);
    }

    for (const float viewRotation : {0.f, 30.f})
        for (unsigned antialiasing : {0u, 4u}) {
            SCOPED_TRACE(testing::Message() << "view turned " << viewRotation << ", antialiasing " << antialiasing);
            sf::ContextSettings settings;
            settings.antialiasingLevel = antialiasing;
            sf::RenderTexture one, batched;
            ASSERT_TRUE(one.create(80, 80, settings));
            ASSERT_TRUE(batched.create(80, 80, settings));
            sf::View view(sf::FloatRect(0.f, 0.f, 80.f, 80.f));
            view.setRotation(viewRotation);
            one.setView(view);
            batched.setView(view);
            one.clear(sf::Color(20, 30, 40));
            batched.clear(sf::Color(20, 30, 40));
            SpriteBatch batch;
            batch.begin(batched);
            for (std::size_t i = 0; i < sprites.size(); ++i) {
                const sf::BlendMode blend = i % 9 == 8 ? sf::BlendAdd : sf::BlendAlpha;
                // Every fourth is tinted (a selection too large for frames),
                // lone ones between blend changes among them: as if its colour were the tint.
                const sf::Color tint(250, 200, static_cast<sf::Uint8>(i * 3), static_cast<sf::Uint8>(100 + i));
                sf::Sprite shown = sprites[i];
                if (i % 4 == 0)
                    shown.setColor(tint);
                one.draw(shown, sf::RenderStates(blend, parent, nullptr, nullptr));
                batch.add(batched, sprites[i], parent, blend, i % 4 == 0 ? &tint : nullptr);
            }
            for (const sf::Sprite& sprite : edges) {
                one.draw(sprite);
                batch.add(batched, sprite, sf::Transform::Identity, sf::BlendAlpha);
            }
            batch.flush(batched);
            EXPECT_LT(batch.drawCalls(), sprites.size() / 2);
            EXPECT_GT(batch.spritesLeftOut(), 5u);
            EXPECT_LT(batch.spritesLeftOut(), 20u);
            one.display();
            batched.display();
            const sf::Image expected = one.getTexture().copyToImage(), actual = batched.getTexture().copyToImage();
            std::size_t differing = 0;
            for (unsigned y = 0; y < 80; ++y)
                for (unsigned x = 0; x < 80; ++x)
                    differing += expected.getPixel(x, y) != actual.getPixel(x, y);
            EXPECT_EQ(differing, 0u);
        }
}

} // namespace
