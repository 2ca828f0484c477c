#pragma once

#include <optional>
#include <string>
#include <vector>

#include "catalogue/records.h"
#include "platform/core/clock.h"

class HttpRequest;

// What the main menu does with a catalogue feed once it has arrived: read it, resolve the addresses
// inside it, keep the entries of today and before, and turn the kinds the player has unlocked.
namespace MenuFeeds {

// The record a finished request carries. None, with the reason logged, when the request failed, the
// server answered with an error status (its body is an error page, not the feed) or the body is not
// the record (a truncated or empty body, a sign-in page).
template <typename Record>
std::optional<Record> Read(const HttpRequest& request);
// The same from text already at hand (a test feed among the assets).
template <typename Record>
std::optional<Record> ReadText(const std::string& text, const std::string& what);

// Drops the entries dated after `day` (a month header of that month stays whatever its day) and marks
// those the player has finished.
void KeepUpTo(std::vector<GameData>& entries, const DateTime& day);

// Only the pages active on `today`, with today's daily picture (the first daily entry that is not a
// month header, when it is dated today) in front.
void ProcessTopPages(std::vector<PageItem>& pages, const std::vector<GameData>& daily, const DateTime& today);

// Leaves out, logged against `what`, the pictures that have nothing to show or open: no title, no
// picture and no pack address (a record of nulls, or whose addresses were all refused).
void DropBlankPictures(std::vector<GameData>& entries, const std::string& what);

// A finished entry of a category is marked; an unfinished one loses its video and purchase locks.
void PrepareEntry(GameData& entry);
// The same for a bonus picture, whose new-video kinds stay.
void PrepareBonusEntry(GameData& entry);

}  // namespace MenuFeeds
