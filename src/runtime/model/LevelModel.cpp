#include "model/LevelModel.h"

#include <SFML/Graphics/RenderTarget.hpp>
#include <algorithm>
#include <cctype>

#include "particles/ParticleSystem.h"
#include "shaders/Uniforms.h"

LevelModel::LevelModel() = default;

LevelModel::~LevelModel() {
    // Items go first: particle threads stop before anything they might touch.
    items.clear();
    assets.clear();
}

float LevelModel::shaderTime() const {
    return fixedShaderTime ? *fixedShaderTime : shaderClock.getElapsedTime().asSeconds();
}

namespace {

std::uint64_t& textureBudget() {
    static std::uint64_t budget = LevelModel::DefaultTextureMemoryBudget;
    return budget;
}

} // namespace

std::uint64_t LevelModel::textureMemoryBudget() { return textureBudget(); }

void LevelModel::setTextureMemoryBudget(std::uint64_t bytes) { textureBudget() = bytes; }

std::uint64_t LevelModel::textureMemory() const {
    std::uint64_t bytes = 0;
    for (const auto& [name, asset] : assets)
        bytes += std::uint64_t(asset.texture.getSize().x) * asset.texture.getSize().y * 4;
    return bytes;
}

std::string LevelModel::assetKey(const std::string& path, std::size_t maxRemovals) {
    // Characters leave the front one at a time until a separator has gone.
    std::size_t removed = 0;
    while (removed < path.size() && removed < maxRemovals) {
        const char c = path[removed++];
        if (c == '/' || c == '\\')
            break;
    }
    return path.substr(removed);
}

bool LevelModel::pathIsStorable(const std::string& path) {
    if (path.empty())
        return false;
    for (char c : path)
        if (std::isspace(static_cast<unsigned char>(c)))
            return false;
    return true;
}

std::string LevelModel::storableItemName(std::string name) {
    for (char& c : name)
        if (std::isspace(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

void LevelModel::stepParticleSystems(sf::Time elapsed, bool enabled) {
    for (Object* item : particleItems()) {
        item->particleSystem->updateEnabled = enabled;
        if (enabled && item->visible && !item->particleSystem->useThread)
            item->particleSystem->update(elapsed);
    }
}

// ---- drawing --------------------------------------------------------------

void LevelModel::refreshDrawOrder() const {
    bool current = drawOrderRevision == items.revision() && drawOrder.size() == items.size();
    for (std::size_t i = 0; current && i < drawOrder.size(); ++i)
        current = drawOrder[i].key == drawKeyOf(*drawOrder[i].item);
    if (current)
        return;
    // Counting sort by layer: stable, so registry order holds within a layer.
    std::size_t perLayer[257] = {};
    for (const auto& [name, item] : items)
        ++perLayer[item.layer + 129];
    for (int i = 1; i < 257; ++i)
        perLayer[i] += perLayer[i - 1];
    drawOrder.resize(items.size());
    particles.clear();
    shaded.clear();
    for (auto& [name, item] : const_cast<Registry<Object>&>(items)) {
        drawOrder[perLayer[item.layer + 128]++] = DrawEntry{&item, drawKeyOf(item)};
        if (item.particleSystem)
            particles.push_back(&item);
        if (item.fragmentShader || item.vertexShader)
            shaded.push_back(&item);
    }
    drawOrderRevision = items.revision();
}

const std::vector<Object*>& LevelModel::particleItems() const {
    refreshDrawOrder();
    return particles;
}

LevelModel::AnimatedItems LevelModel::animatedItems() const {
    refreshDrawOrder();
    return AnimatedItems{particles, shaded};
}

void LevelModel::drawItems(sf::RenderTarget& target, sf::RenderStates states, int firstLayer, int lastLayer) const {
    // Items in layer order (-128 ... 126), registry order within a layer;
    // layer 127 is never drawn, and a range asks for part of the rest.
    refreshDrawOrder();
    const float seconds = shaderTime();
    // Up to a few dozen selected sprites are drawn on their own, each with its
    // highlight right after it. Beyond that (a rubber band over thousands)
    // they stay in the batch and get a thin frame each, all drawn together
    // after every item: a few draw calls instead of two per sprite.
    const auto drawn = [&](const Object& item) {
        return item.visible && item.layer < 127 && !item.marker && item.layer >= firstLayer && item.layer <= lastLayer;
    };
    std::size_t selectedSprites = 0;
    for (const DrawEntry& entry : drawOrder)
        selectedSprites += entry.item->selected && entry.item->sprite && !entry.item->hasShader() && drawn(*entry.item);
    const bool batchSelected = selectedSprites > ThickHighlightLimit;
    // Beyond ThinHighlightLimit even thin frames cost more than the sprites
    // (four lines each): the selected sprites are drawn tinted in the
    // highlight colour instead, at no cost beyond their own drawing.
    const bool tintSelected = selectedSprites > ThinHighlightLimit;
    highlights.clear();
    // Around the tinted ones together: one frame showing where they are.
    sf::FloatRect tintedArea;
    sf::Color tintedMark;
    bool anyTinted = false;
    spriteBatch.begin(target);
    for (const DrawEntry& entry : drawOrder) {
        Object* item = entry.item;
        if (!drawn(*item))
            continue;
        // Sending "time" changes the item's program, not the level's content.
        if (animateShaders && item->hasShader())
            applyTimeUniform(*item, seconds);
        // Runs of sprites without shaders go through the batch, which draws
        // consecutive ones of one texture and blend mode together. The
        // highlights of selected ones are drawn together after every item,
        // so thousands of selected sprites still take a few draw calls.
        if (item->sprite && !item->hasShader() && (batchSelected || !item->selected)) {
            // Picking reads the outline of what was drawn; a sprite outside
            // the view cannot be clicked before it is drawn again.
            const bool tinted = tintSelected && item->selected;
            const sf::Color tint = tinted ? highlightTint(*item) : sf::Color();
            if (spriteBatch.add(target, *item->sprite, states.transform, item->blendMode, tinted ? &tint : nullptr) ||
                item->selected)
                item->updateOutline();
            if (item->selected && !tinted)
                addHighlight(*item, states.transform);
            if (tinted) {
                const sf::FloatRect b = (states.transform * item->drawableTransform())
                                            .transformRect(sf::FloatRect(sf::Vector2f(), item->outline.getSize()));
                if (!anyTinted) {
                    tintedArea = b;
                    tintedMark = item->outline.getOutlineColor();
                    anyTinted = true;
                } else {
                    const float right = std::max(tintedArea.left + tintedArea.width, b.left + b.width);
                    const float bottom = std::max(tintedArea.top + tintedArea.height, b.top + b.height);
                    tintedArea.left = std::min(tintedArea.left, b.left);
                    tintedArea.top = std::min(tintedArea.top, b.top);
                    tintedArea.width = right - tintedArea.left;
                    tintedArea.height = bottom - tintedArea.top;
                }
            }
            continue;
        }
        spriteBatch.flush(target);
        sf::RenderStates itemStates = states;
        itemStates.shader = item->hasShader() ? &item->shader : nullptr;
        target.draw(*item, itemStates);
    }
    spriteBatch.flush(target);
    if (anyTinted) {
        const sf::Color mark = tintedMark;
        const sf::Vector2f corners[4] = {{tintedArea.left, tintedArea.top},
                                         {tintedArea.left + tintedArea.width, tintedArea.top},
                                         {tintedArea.left + tintedArea.width, tintedArea.top + tintedArea.height},
                                         {tintedArea.left, tintedArea.top + tintedArea.height}};
        for (int i = 0; i < 4; ++i) {
            highlights.append(sf::Vertex(corners[i], mark));
            highlights.append(sf::Vertex(corners[(i + 1) % 4], mark));
        }
    }
    if (highlights.getVertexCount() > 0)
        target.draw(highlights, sf::RenderStates(sf::BlendAlpha));
}

sf::Color LevelModel::highlightTint(const Object& item) {
    // Halfway between the sprite's colour and its highlight's, in the sprite's opacity.
    const sf::Color own = item.sprite->getColor(), mark = item.outline.getOutlineColor();
    const auto half = [](sf::Uint8 a, sf::Uint8 b) { return static_cast<sf::Uint8>((int(a) + int(b) + 1) / 2); };
    return sf::Color(half(own.r, mark.r), half(own.g, mark.g), half(own.b, mark.b), own.a);
}

void LevelModel::addHighlight(const Object& item, const sf::Transform& transform) const {
    // The outline rectangle's four sides as lines.
    const sf::Vector2f size = item.outline.getSize();
    const sf::Transform whole = transform * item.drawableTransform();
    const sf::Color colour = item.outline.getOutlineColor();
    const sf::Vector2f corners[4] = {whole.transformPoint(0.f, 0.f), whole.transformPoint(size.x, 0.f),
                                     whole.transformPoint(size.x, size.y), whole.transformPoint(0.f, size.y)};
    for (int i = 0; i < 4; ++i) {
        highlights.append(sf::Vertex(corners[i], colour));
        highlights.append(sf::Vertex(corners[(i + 1) % 4], colour));
    }
}
