/*
 * Builds small canvases, has UiSystem turn them into a UiDrawList, and checks where commands
 * split, which elements are left out, and how sliced, radial and particle shapes become vertices.
 * Elements are set up first and the list is built afterwards into a fresh object. Expected
 * positions are pixels on a 1080 by 1920 screen with its centre at (540, 960) and y pointing up.
 */
#include <gtest/gtest.h>

#include "platform/ui/atlas.h"
#include "platform/ui/image.h"
#include "platform/ui/particles.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_group.h"
#include "ui_fixture.h"

namespace {

class DrawListTest : public UiTest {
protected:
    // No sprite is set, so such an image draws from the atlas page that holds the white region; a
    // test that needs another picture assigns it afterwards.
    Image* MakeImage(const std::string& name, SceneObject* parent, glm::vec2 pos, glm::vec2 size) {
        auto* image = Element(name, parent, pos, size)->gameObject->AddComponent<Image>();
        return image;
    }
};

TEST_F(DrawListTest, ANewCommandOnlyForANewTextureOrClip) {
    SceneObject* canvas = MakeCanvas();
    MakeImage("Backdrop", canvas, {0, 0}, {1080, 1920});
    RectTransform* list = Element("List", canvas, {0, 0}, {600, 600});
    list->gameObject->AddComponent<RectMask>();
    // The row centres run from 250 down to -230, so with a height of 100 they reach from 300 to
    // -280 and fit the mask's 300 either way. None is dropped, which gives 5 quads of 6 indices.
    for (int i = 0; i < 5; ++i)
        MakeImage("Row" + std::to_string(i), list->gameObject, {0, 250 - 120.0f * i}, {500, 100});
    // The glyphs come from the same atlas page as the images, so it is the change of clip alone
    // that starts a new command here.
    auto* label = Element("Title", canvas, {0, 700}, {800, 100})->gameObject->AddComponent<Text>();
    label->text = "Gallery";
    auto picture = std::make_shared<Texture>();
    picture->width = picture->height = 2;
    // Two by two pixels of four bytes each make 16.
    picture->pixels.assign(16, 255);
    Element("Picture", canvas, {0, -700}, {200, 200})->gameObject->AddComponent<RawImage>()->texture = picture;
    UiDrawList draw;
    UiSystem::Instance().BuildDrawList(draw);
    // Backdrop | rows under the list's clip | title back on the full screen | the picture's own texture.
    ASSERT_EQ(draw.commands.size(), 4u);
    const Texture* atlas = UiAtlas::Instance().White().page;
    EXPECT_EQ(draw.commands[0].texture, atlas);
    // The mask's 600 by 600 box around the centre (540, 960) reaches 300 each way.
    EXPECT_EQ(draw.commands[1].clip, (PixelBox{{240, 660}, {840, 1260}}));
    EXPECT_EQ(draw.commands[1].indexCount, 5u * 6);
    EXPECT_EQ(draw.commands[2].texture, atlas);
    EXPECT_EQ(draw.commands[3].texture, picture.get());
    EXPECT_TRUE(draw.commands[3].straightAlpha);
    uint32_t total = 0;
    for (const UiDrawCommand& c : draw.commands) {
        // Each command starts where the one before ended, so together they cover the index buffer
        // without gaps or overlaps.
        EXPECT_EQ(c.firstIndex, total);
        total += c.indexCount;
    }
    EXPECT_EQ(total, draw.indices.size());
}

TEST_F(DrawListTest, ClippedAwayAndFadedOutElementsDrawNothingAndOpacityIsInherited) {
    SceneObject* canvas = MakeCanvas();
    RectTransform* list = Element("List", canvas, {0, 0}, {600, 600});
    list->gameObject->AddComponent<RectMask>();
    MakeImage("Inside", list->gameObject, {0, 0}, {100, 100});
    // It spans -2050 to -1950, far under the mask's lower edge at -300.
    MakeImage("Below", list->gameObject, {0, -2000}, {100, 100});
    RectTransform* faded = Element("Faded", canvas, {0, 0}, {10, 10});
    // The alpha is set on the parent; the image below it keeps its own opaque colour and must
    // vanish all the same.
    faded->gameObject->AddComponent<UiGroup>()->SetAlpha(0);
    MakeImage("Hidden", faded->gameObject, {0, 0}, {10, 10});
    RectTransform* half = Element("Half", canvas, {300, 0}, {10, 10});
    half->gameObject->opacity = 0.5f;
    Image* dim = MakeImage("Dim", half->gameObject, {0, 0}, {10, 10});
    dim->color = {1, 0, 0, 1};
    UiDrawList draw;
    UiSystem::Instance().BuildDrawList(draw);
    ASSERT_EQ(draw.vertices.size(), 8u) << "Inside and Dim";
    // Dim was made last, so the last vertex is its own.
    EXPECT_EQ(draw.vertices.back().color, UiDrawList::Pack({1, 0, 0, 0.5f}));
    // The low byte is red: 1 times 0.5 times 255 rounds to 128, where an unmultiplied red would be
    // 255.
    EXPECT_EQ(draw.vertices.back().color & 0xFF, 128u) << "premultiplied";
}

TEST_F(DrawListTest, SlicedAndRadialImages) {
    SceneObject* canvas = MakeCanvas();
    // A 64-pixel sprite in the atlas, as the SVG sprites are.
    const std::vector<uint8_t> white(64 * 64 * 4, 255);
    const AtlasRegion region = *UiAtlas::Instance().Add(64, 64, white.data());
    auto sprite = std::make_shared<Sprite>();
    // The atlas decides the page and the place, so the sprite takes both from the returned region.
    sprite->texture = UiAtlas::Instance().PageOf(region.page)->texture;
    sprite->rect = Rect{static_cast<float>(region.position.x), static_cast<float>(region.position.y), 64, 64};
    // One pixel a unit makes the 16-pixel border 16 units wide on the panel.
    sprite->pixelsPerUnit = 1;
    Image* panel = MakeImage("Panel", canvas, {0, 0}, {400, 200});
    panel->sprite = sprite;
    panel->type = Image::Type::Sliced;
    panel->border = {16, 16, 16, 16};
    Image* spinner = MakeImage("Spinner", canvas, {0, 500}, {100, 100});
    spinner->type = Image::Type::Filled;
    spinner->fillMethod = Image::FillMethod::Radial;
    spinner->fillAmount = 0.25f;
    UiDrawList draw;
    UiSystem::Instance().BuildDrawList(draw);
    // The quarter takes two triangles of three vertices, split at the square's corner, after the
    // 36 vertices of the panel.
    ASSERT_EQ(draw.vertices.size(), 9u * 4 + 2 * 3) << "nine quads, and a quarter sweep cut at one corner";
    // The panel's corners keep 16 units, whatever its size.
    const glm::vec2 lowerLeft = draw.vertices[0].position, inner = draw.vertices[2].position;
    EXPECT_EQ(inner - lowerLeft, glm::vec2(16, 16));
    EXPECT_NEAR(draw.vertices[2].uv.x - draw.vertices[0].uv.x, 16.0f / UiAtlas::PAGE_SIZE, 1e-6);
    // The quarter from the top, clockwise, ends on the right edge's middle.
    const UiVertex* sweep = &draw.vertices[36];
    // The spinner's centre is 500 above the screen's, at (540, 1460); its 100 by 100 square ends
    // at 1510 on top and 590 on the right.
    EXPECT_EQ(sweep[0].position, glm::vec2(540, 1460));
    EXPECT_EQ(sweep[1].position, glm::vec2(540, 1510));
    EXPECT_EQ(sweep[5].position, glm::vec2(590, 1460));
}

TEST_F(DrawListTest, AParticleBurstFliesFallsAndFades) {
    SceneObject* canvas = MakeCanvas();
    auto* burst = Element("Burst", canvas, {0, 0}, {10, 10})->gameObject->AddComponent<ParticleBurst>();
    burst->count = 12;
    // Equal lower and upper limits, here and for the lifetime, together with no spread, leave
    // nothing to chance.
    burst->speed = {400, 400};
    burst->directionDegrees = 90;
    burst->spreadDegrees = 0;
    burst->lifetime = {1, 1};
    burst->Play();
    EXPECT_EQ(burst->Alive(), 12u);
    for (int i = 0; i < 30; ++i) Frame();
    // Euler steps of 1/60 s miss the exact height by about 1500 * 0.5 / 60 / 2 = 6.25 units, well
    // within the tolerance of 15.
    const auto& p = burst->Particles()[0];
    // Half a second of 400 up and 1500 down: 400 t - 750 t^2 = 12.5 units (Euler steps land near it).
    EXPECT_NEAR(p.position.y, 12.5f, 15.0f);
    EXPECT_LT(p.velocity.y, 0) << "falling by now";
    UiDrawList draw;
    UiSystem::Instance().BuildDrawList(draw);
    ASSERT_EQ(draw.vertices.size(), 12u * 4);
    EXPECT_NEAR((draw.vertices[0].color >> 24) / 255.0f, 0.5f, 0.02f) << "half its life, half faded";
    // With the 30 frames before, this makes 61, one more than the lifetime of a second, so
    // rounding in the summed time cannot keep a particle alive.
    for (int i = 0; i < 31; ++i) Frame();
    EXPECT_EQ(burst->Alive(), 0u);
}

}  // namespace
