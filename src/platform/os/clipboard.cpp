/*
 * Forwards each clipboard call to one process-wide backend, created on first use as an in-memory
 * recorder; installing null brings in a fresh recorder, so Backend has an object to return.
 */
#include "platform/os/clipboard.h"

namespace {

std::unique_ptr<ClipboardBackend>& Current() {
    static std::unique_ptr<ClipboardBackend> backend = std::make_unique<RecordingClipboard>();
    return backend;
}

}  // namespace

bool Clipboard::SetText(const std::string& text) { return Backend().SetText(text); }

std::string Clipboard::GetText() { return Backend().GetText(); }

void Clipboard::SetBackend(std::unique_ptr<ClipboardBackend> backend) {
    Current() = backend ? std::move(backend) : std::make_unique<RecordingClipboard>();
}

ClipboardBackend& Clipboard::Backend() { return *Current(); }
