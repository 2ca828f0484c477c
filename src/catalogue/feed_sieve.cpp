/*
 * Receives a JSON parser's events and builds a document holding only what a Shape asks for. Next
 * finds the place for each value from the innermost open container; Open then pushes a container
 * of the wanted kind and Close pops it. Leaving a value out still returns true, so the parse
 * carries on past it.
 */
#include "catalogue/feed_sieve.h"

#include <string_view>

#include "platform/core/log.h"

namespace FeedReading {

using Json = nlohmann::json;

Sieve::Slot Sieve::Next() {
    if (skipping) return {};
    if (open.empty()) return {&root, &rootShape};
    Container& c = open.back();
    if (c.node->is_object()) return std::exchange(keyed, {});
    // Counting goes on past the limit so that Close knows the full length: with a limit of 64, the
    // 65th entry makes 65 and gets no node.
    if (++c.items > c.shape->maxItems) return {};
    // Growing the array may move its earlier entries, but those are closed by now; `open` points
    // only at containers around the new one.
    return {&c.node->emplace_back(), c.shape->item};
}

bool Sieve::string(Json::string_t& v) {
    const Slot slot = Next();
    if (!slot.node) return true;
    if (v.size() > FeedLimits::MAX_TEXT_BYTES) {
        if (slot.shape->kind == Shape::Kind::Address) {
            ++addressesDropped;
            return true;  // left null: read as absent
        }
        if (slot.shape->kind == Shape::Kind::Text) {
            // Not inside a character: back off to the start of the one the limit falls in.
            size_t end = FeedLimits::MAX_TEXT_BYTES;
            while (end > 0 && (static_cast<unsigned char>(v[end]) & 0xC0) == 0x80) --end;
            // v[end] is the first byte dropped. If a two-byte character fills bytes 4095 and 4096,
            // end backs off to 4095 and the whole character goes.
            v.resize(end);
            ++textsCut;
        } else {
            v.clear();  // a string where none belongs fails the read all the same
        }
    }
    *slot.node = std::move(v);
    return true;
}

bool Sieve::Open(Shape::Kind kind, Json empty) {
    const Slot slot = Next();
    if (slot.node) *slot.node = std::move(empty);
    if (!slot.node || slot.shape->kind != kind) {
        // Containers nested in a skipped one come through here too, as Next gives them no slot.
        // Each Close takes one off, so the count is back at 0 when the outermost ends.
        ++skipping;
        return true;
    }
    open.push_back({slot.node, slot.shape});
    return true;
}

bool Sieve::Close() {
    if (skipping) {
        --skipping;
        return true;
    }
    const Container& c = open.back();
    // The increment runs only for a list over its limit, and the first such list to close supplies
    // the figures for the log.
    if (c.items > c.shape->maxItems && listsCut++ == 0) {
        firstCutCount = c.items;
        firstCutLimit = c.shape->maxItems;
        firstCutItems = c.shape->items;
    }
    open.pop_back();
    return true;
}

bool Sieve::key(Json::string_t& name) {
    keyed = {};
    if (skipping) return true;
    const Container& c = open.back();
    for (const Shape::Field& field : c.shape->fields) {
        if (name == field.key) {
            // A key given twice finds the same element again, so a later value that is kept
            // replaces the earlier one.
            keyed = {&(*c.node)[name], field.shape};
            break;
        }
    }
    return true;
}

void Sieve::Report() const {
    if (listsCut) {
        Log::Warning("feed read in part: a list of " + std::to_string(firstCutCount) + " " + firstCutItems +
                     ", of which the first " + std::to_string(firstCutLimit) + " are kept" +
                     (listsCut > 1 ? " (" + std::to_string(listsCut - 1) + " more lists cut the same way)" : ""));
    }
    if (textsCut || addressesDropped) {
        Log::Warning("feed read in part: " + std::to_string(textsCut) + " texts cut to " +
                     std::to_string(FeedLimits::MAX_TEXT_BYTES) + " bytes, " + std::to_string(addressesDropped) +
                     " longer addresses left out");
    }
}

}  // namespace FeedReading
