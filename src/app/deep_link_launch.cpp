#include "app/deep_link_launch.h"

#include <cstdio>

#include "platform/core/file_system.h"
#include "platform/core/log.h"
#include "platform/os/deep_link.h"
#include "platform/os/deep_link_socket.h"

namespace DeepLinkLaunch {

std::optional<int> Start(const std::string& link) {
    std::string error;
    const std::string path = LinkSocket::PathFor(FileSystem::DataFolder(), error);
    // Two launches at once: the one that loses the race to listen hands its link to the winner.
    for (int attempt = 0; !path.empty() && attempt < 3; ++attempt) {
        if (!link.empty()) {
            switch (LinkSocket::Send(path, link, error)) {
                case LinkSocket::HandOver::Taken:
                    std::printf("shardlume: the link went to the game that is running\n");
                    return 0;
                case LinkSocket::HandOver::Failed: std::fprintf(stderr, "shardlume: %s\n", error.c_str()); return 1;
                case LinkSocket::HandOver::NoGame: break;
            }
        }
        if (std::unique_ptr<LinkSocket> socket = LinkSocket::Listen(path, error)) {
            DeepLinks::SetSource(std::move(socket));
            break;
        }
        // Without a link there is nothing to hand over: this game runs beside the other one.
        if (link.empty()) break;
    }
    if (!DeepLinks::CurrentSource()) Log::Warning("Links from later launches will not reach this game: " + error);
    if (!link.empty()) DeepLinks::Open(link);
    return std::nullopt;
}

}  // namespace DeepLinkLaunch
