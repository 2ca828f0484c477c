/*
 * Gives each record type a Fields overload that calls a visitor once per field, with the JSON key
 * and a reference to the member. The visitor is generic over the member's type, so one list serves
 * several walks: records.cpp uses it to build the shape for parsing, to read and to write. The
 * record comes in as a non-const reference because the reader assigns through it. A member that is
 * added to a record but not listed here is neither read nor written, and changing a key makes text
 * stored under the old one read as absent.
 */
#pragma once

#include "catalogue/records.h"

// The JSON keys of every record, read and written by records.cpp only.
namespace RecordFields {

// Every record lists its fields once; the reader and the writer both walk that list.
template <typename V>
void Fields(GameData& r, V&& v) {
    // The keys are written in the order of these calls, so keep them in the declaration order of
    // records.h.
    v("itemID", r.itemID);
    v("imageUrl", r.imageUrl);
    v("thumbUrl", r.thumbUrl);
    v("mapUrl", r.mapUrl);
    v("itemKind", r.itemKind);
    v("year", r.year);
    v("month", r.month);
    v("day", r.day);
    v("title", r.title);
    v("hintFree", r.hintFree);
    v("parentID", r.parentID);
    v("isFinished", r.isFinished);
    v("childUrl", r.childUrl);
    v("version", r.version);
    v("subTitle", r.subTitle);
    v("description", r.description);
    v("categoryids", r.categoryids);
    v("complexArt", r.complexArt);
    v("pieces", r.pieces);
}
template <typename V>
void Fields(GameDataList& r, V&& v) {
    // The visitor gets the whole vector; the element type then leads back to Fields(GameData&) for
    // each entry.
    v("dataList", r.dataList);
}
template <typename V>
void Fields(Category& r, V&& v) {
    v("title", r.title);
    v("categoryID", r.categoryID);
    v("requestUrl", r.requestUrl);
    v("achievement", r.achievement);
    v("bonus", r.bonus);
}
template <typename V>
void Fields(CategoryList& r, V&& v) {
    v("dataList", r.dataList);
}
template <typename V>
void Fields(PageItem& r, V&& v) {
    // Key lookup is case-sensitive, so a page that says "title" keeps an empty Title. Only
    // categoryids is spelled as in GameData.
    v("Title", r.Title);
    v("SubTitle", r.SubTitle);
    v("ThumbUrl", r.ThumbUrl);
    v("ItemID", r.ItemID);
    v("RequestUrl", r.RequestUrl);
    v("ItemKind", r.ItemKind);
    v("HintFree", r.HintFree);
    v("ImageUrl", r.ImageUrl);
    v("MapUrl", r.MapUrl);
    v("PieceUrl", r.PieceUrl);
    v("Action", r.Action);
    v("Day", r.Day);
    v("Month", r.Month);
    v("Year", r.Year);
    v("ActiveFrom", r.ActiveFrom);
    v("ActiveEnd", r.ActiveEnd);
    v("categoryids", r.categoryids);
}
template <typename V>
void Fields(PageItemDataList& r, V&& v) {
    v("pages", r.pages);
}
template <typename V>
void Fields(GameFinishedDataList& r, V&& v) {
    v("dataList", r.dataList);
}
template <typename V>
void Fields(DataCache& r, V&& v) {
    v("fileName", r.fileName);
    v("dateTime", r.dateTime);
}
template <typename V>
void Fields(DataCacheDataList& r, V&& v) {
    v("dataCaches", r.dataCaches);
}
template <typename V>
void Fields(AdDisplayConfig& r, V&& v) {
    v("fullBeforePlay", r.fullBeforePlay);
    v("fullAfterPlay", r.fullAfterPlay);
}
template <typename V>
void Fields(AdConfig& r, V&& v) {
    v("adProvider", r.adProvider);
    v("adKind", r.adKind);
    v("adID", r.adID);
    v("extraTag", r.extraTag);
}
template <typename V>
void Fields(SampleAdNetwork& r, V&& v) {
    v("adProvider", r.adProvider);
    v("fill", r.fill);
    v("failRequest", r.failRequest);
    v("loadDelayMs", r.loadDelayMs);
    v("videoMs", r.videoMs);
}
template <typename V>
void Fields(AdConfigs& r, V&& v) {
    v("listAdConfig", r.listAdConfig);
    v("sampleNetworks", r.sampleNetworks);
}
template <typename V>
void Fields(NewsItem& r, V&& v) {
    v("title", r.title);
    v("subTitle", r.subTitle);
    v("url", r.url);
    v("thumbUrl", r.thumbUrl);
    v("buttonTitle", r.buttonTitle);
}
template <typename V>
void Fields(NewsItemDataList& r, V&& v) {
    v("dataList", r.dataList);
}

}  // namespace RecordFields
