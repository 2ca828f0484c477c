/*
 * Drives the picture list screen against a local HTTP server, so that thumbnails load over real
 * sockets while the screen advances in fixed frames. ThumbServer answers on its own threads and
 * counts requests by path; PictureListTest builds the layout, adds the list controller to its
 * content and makes items whose thumbnail addresses point at that server. Game time moves only
 * when the engine is stepped, whereas the server works in real time, which is why Settle both
 * steps and sleeps.
 */
#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "catalogue/global_data.h"
#include "game/game_state.h"
#include "hostile_images.h"
#include "platform/image/png_encoder.h"
#include "platform/net/http.h"
#include "platform/ui/image.h"
#include "platform/ui/scroll_view.h"
#include "screens/menu/picture_list.h"
#include "screens_fixture.h"

// Thumbnails on a real server on 127.0.0.1: /thumb/N is a small PNG of a colour from N, /broken/N
// bytes that are no image, /fail/N a 500 until `failing` is cleared, /portal/N a sign-in page until
// `portal` is cleared, /slow/N a PNG after `slowMs`, /bomb/N a flat grey PNG of 8192 x 8192 (82 KB),
// /large/N one of 1024 x 1024. Every request is counted by its path.
class ThumbServer {
public:
    // Handlers capture `this`, and the constructor returns only once the server runs, so a test
    // may send requests at once.
    ThumbServer() {
        auto png = [](const httplib::Request& q, httplib::Response& r) {
            const int n = std::stoi(q.matches[1]);
            r.set_content(Png(n), "image/png");
        };
        server.Get(R"(/thumb/(\d+))", [this, png](const httplib::Request& q, httplib::Response& r) {
            Count(q.path);
            png(q, r);
        });
        server.Get(R"(/broken/(\d+))", [this](const httplib::Request& q, httplib::Response& r) {
            Count(q.path);
            r.set_content("not a picture", "image/png");
        });
        server.Get(R"(/fail/(\d+))", [this, png](const httplib::Request& q, httplib::Response& r) {
            Count(q.path);
            if (failing) {
                r.status = 500;
                r.set_content("down", "text/plain");
            } else {
                png(q, r);
            }
        });
        server.Get(R"(/portal/(\d+))", [this, png](const httplib::Request& q, httplib::Response& r) {
            Count(q.path);
            if (portal) {
                r.set_content("<html><body>Sign in to the Wi-Fi to continue</body></html>", "text/html");
            } else {
                png(q, r);
            }
        });
        server.Get(R"(/slow/(\d+))", [this, png](const httplib::Request& q, httplib::Response& r) {
            Count(q.path);
            std::this_thread::sleep_for(std::chrono::milliseconds(slowMs.load()));
            png(q, r);
        });
        server.Get(R"(/(bomb|large)/(\d+))", [this](const httplib::Request& q, httplib::Response& r) {
            Count(q.path);
            // Built once, at the first request for either, and shared by all servers in the
            // process, as compressing the large one for each request would be slow.
            static const std::string bomb = AsText(FlatGreyPng(8192, 8192)), large = AsText(FlatGreyPng(1024, 1024));
            r.set_content(q.matches[1] == "bomb" ? bomb : large, "image/png");
        });
        server.Get("/feed", [this](const httplib::Request& q, httplib::Response& r) {
            Count(q.path);
            r.set_content(feed, "application/json");
        });
        // One request per connection, so no kept-open connection holds a server thread when the
        // server stops.
        server.set_keep_alive_max_count(1);
        // Bound before the thread starts, so `port` is set before a test can ask for an address.
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~ThumbServer() {
        // stop() makes listen_after_bind return; joining first would wait for ever.
        server.stop();
        thread.join();
    }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }
    int Requests(const std::string& path) {
        std::lock_guard<std::mutex> lock(mutex);
        // An unseen path gets a zero entry, so this cannot be const; the total stays right.
        return counts[path];
    }
    int TotalRequests() {
        std::lock_guard<std::mutex> lock(mutex);
        int n = 0;
        for (const auto& [path, c] : counts) n += c;
        return n;
    }
    static std::string Png(int n) {
        constexpr int SIDE = 16;
        std::vector<uint8_t> rgba(SIDE * SIDE * 4);
        for (size_t i = 0; i < rgba.size(); i += 4) {
            // The cast wraps at 256, and the colour follows from n alone: red is 40 for n = 0, 93
            // for 1 and, from 305, 49 for 5.
            rgba[i] = static_cast<uint8_t>(40 + n * 53);
            rgba[i + 1] = static_cast<uint8_t>(90 + n * 31);
            rgba[i + 2] = static_cast<uint8_t>(160 + n * 17);
            rgba[i + 3] = 255;
        }
        const auto bytes = PngEncoder::EncodeRgba(SIDE, SIDE, rgba);
        return std::string(bytes.begin(), bytes.end());
    }

    // Atomic, as the test changes these while server threads read them.
    std::atomic<bool> failing{true};
    // /portal/N answers as a captive portal does, with its sign-in page and a 200, while this is set.
    std::atomic<bool> portal{true};
    std::atomic<int> slowMs{400};
    // Read without a lock on a server thread: set it before the request for /feed goes out.
    std::string feed;

private:
    void Count(const std::string& path) {
        // Requests may be handled on several threads at once.
        std::lock_guard<std::mutex> lock(mutex);
        ++counts[path];
    }
    httplib::Server server;
    std::thread thread;
    int port = 0;
    std::mutex mutex;
    std::map<std::string, int> counts;
};

// The list screen's layout with its controller on the content, at the phone's width.
class PictureListTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        GlobalData::ResetForTests();
        GlobalGameState::ResetForTests();
        // Static, so a value set by an earlier test would last.
        VerticalListViewController::AlwaysShowThumb = false;
        std::string error;
        root = UiLayout::Instantiate("picture_list.json", nullptr, error);
        // A fatal failure in SetUp skips the test body, so no test runs without a screen.
        ASSERT_TRUE(root) << error;
        content = UiLayout::Find(root, "List/Content");
        list = content->AddComponent<VerticalListViewController>();
        scroll = UiLayout::Find<ScrollView>(root, "List");
        scroll->movement = ScrollView::Movement::Unrestricted;
        Engine::Instance().Step(DT);
    }

    static GameData Picture(int id, int kind = GameData::ITEM_KIND_FREE_MEDIUM, const std::string& url = "") {
        GameData g;
        g.itemID = id;
        g.itemKind = kind;
        g.thumbUrl = url;
        g.isFinished = true;
        return g;
    }
    std::vector<GameData> Pictures(int n, const std::string& route) {
        // Ids equal the numbers in the addresses: two pictures on "/thumb/" are 0 with /thumb/0
        // and 1 with /thumb/1.
        std::vector<GameData> out;
        for (int i = 0; i < n; ++i)
            out.push_back(Picture(i, GameData::ITEM_KIND_FREE_MEDIUM, server.Url(route + std::to_string(i))));
        return out;
    }
    // Moves the content to scroll offset y as a finger would, with the velocity's sign of the move.
    void ScrollTo(float y) {
        const float from = content->localPosition.y;
        content->localPosition.y = y;
        // The offset is assigned directly, so the velocity has to be given by hand; an unchanged
        // offset gets -50.
        scroll->velocity.y = y > from ? 50.0f : -50.0f;
        Engine::Instance().Step(DT);
        scroll->StopMovement();
    }
    // Frames until every thumbnail task has ended (or the time runs out).
    void Settle(double seconds = 5) {
        // `seconds` counts frame time: 5 / 0.02 is 250 frames, with 2 ms of real sleep after each,
        // so at least half a second for the network.
        for (int i = 0; i < seconds / DT && (!list->currentLoadImageTask.empty() || Http::Pending() > 0); ++i) {
            Engine::Instance().Step(DT);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        Engine::Instance().Step(DT);
    }
    ItemDataSource* Cell(int i) {
        SceneObject* go = list->listItemPositions.at(i).go;
        return go ? go->GetComponent<ItemDataSource>() : nullptr;
    }
    static bool Shows(const ItemDataSource* c) { return c && c->imgThumb && c->imgThumb->sprite; }

    // Destroyed after TearDown, so it still answers while the engine is reset.
    ThumbServer server;
    SceneObject* root = nullptr;
    SceneObject* content = nullptr;
    VerticalListViewController* list = nullptr;
    ScrollView* scroll = nullptr;
};
