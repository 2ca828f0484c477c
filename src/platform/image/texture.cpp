/*
 * Builds a sprite over its whole texture, whose size is read before the pointer is moved; null
 * gives a zero-sized rectangle.
 */
#include "platform/image/texture.h"

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture) {
    auto sprite = std::make_shared<Sprite>();
    sprite->rect =
        Rect{0, 0, static_cast<float>(texture ? texture->width : 0), static_cast<float>(texture ? texture->height : 0)};
    sprite->texture = std::move(texture);
    return sprite;
}
