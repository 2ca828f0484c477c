/*
 * Gathers the parts of a picture cell once, in Awake(), and lets the other methods show, hide,
 * destroy or empty them. A part the template lacks stays null, so every use is preceded by a
 * check. Sprites can be dropped while the cell and its Image components remain.
 */
#include "screens/menu/item_data_source.h"

#include "platform/anim/animator.h"
#include "platform/ui/controls.h"
#include "platform/ui/image.h"
#include "platform/ui/layout_file.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_group.h"

void ItemDataSource::Awake() {
    SceneObject* o = gameObject;
    imgThumb = UiLayout::Find<Image>(o, "Thumb");
    imageQuestion = UiLayout::Find<Image>(o, "Question");
    imgVideo = UiLayout::Find<Image>(o, "Video");
    imgNew = UiLayout::Find<Image>(o, "New");
    button = o->GetComponent<Button>();
    text = UiLayout::Find<Text>(o, "Label");
    lbSubTitle = UiLayout::Find<Text>(o, "SubTitle");
    rectDay = UiLayout::Find(o, "Day");
    // A label inside "Day" is used only when the lookup from the cell itself found none.
    if (rectDay && !text) text = UiLayout::Find<Text>(rectDay, "Label");
    canvasGroup = o->GetComponent<UiGroup>();
    imgComplex = UiLayout::Find<Image>(o, "Complex");
    imgBanner = UiLayout::Find<Image>(o, "Banner");
    RegisterAnimationEvent("RollEnded", [this] { RollEnded(); });
}

void ItemDataSource::Roll() {
    if (auto* animator = gameObject->GetComponent<Animator>()) animator->Play("Roll");
}
void ItemDataSource::Hide() {
    thumbHeld = true;
    if (imgThumb) imgThumb->gameObject->activeSelf = false;
}
void ItemDataSource::Appear() {
    thumbHeld = false;
    if (imgThumb) imgThumb->gameObject->activeSelf = true;
}
void ItemDataSource::PrePlayAnimation() {
    // These marks are only switched off, so their handles stay valid, unlike after Remove().
    for (Image* part : {imgVideo, imgNew, imgComplex, imageQuestion})
        if (part) part->gameObject->activeSelf = false;
    Roll();
}

// The handle is taken by reference so that the cell's own pointer becomes null; a second call then
// does nothing.
void ItemDataSource::Remove(Image*& part) {
    if (!part) return;
    Scene::Current().Destroy(part->gameObject);
    part = nullptr;
}
void ItemDataSource::Remove(SceneObject*& part) {
    if (!part) return;
    Scene::Current().Destroy(part);
    part = nullptr;
}

void ItemDataSource::ReleaseImages() {
    // Only the sprites go, after which TextureBytes() gives 0 until new ones are set.
    if (imgThumb) imgThumb->sprite.reset();
    if (imgBanner) imgBanner->sprite.reset();
}

size_t ItemDataSource::TextureBytes() const {
    size_t n = 0;
    for (const Image* image : {imgThumb, imgBanner})
        if (image && image->sprite && image->sprite->texture) n += image->sprite->texture->pixels.size();
    return n;
}
