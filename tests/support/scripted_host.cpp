/*
 * Builds a complete host over temporary folders and replays a script on it. Typed bytes and drops
 * become scheduler events, line programs are started with a recording terminal each, and nothing
 * is driven forward until Run. Afterwards Screen returns what a terminal received.
 */
#include "support/scripted_host.h"

namespace kesto::testing {

ScriptedHost::ScriptedHost(ScriptedHostOptions options) : options_(std::move(options)) {
    host::HostOptions hostOptions;
    hostOptions.settings = options_.settings;
    hostOptions.dataDir = data_.Path();
    hostOptions.clock = options_.clock;
    for (char letter : options_.drives) {
        auto dir = std::make_unique<TempDir>();
        dos::DriveConfig drive;
        drive.root = dir->Path();
        // The letter indexes the drive table from A, so drives must be given in upper case.
        hostOptions.dos.drives[static_cast<size_t>(letter - 'A')] = drive;
        drives_[letter] = std::move(dir);
    }
    if (options_.wallClockStart) {
        // Reads host_ when called, so it must not run before the constructor has assigned it. One
        // tick is 10 ms: tick 150 is 1.5 seconds after the start.
        hostOptions.dos.now = [this, start = *options_.wallClockStart] {
            return start + std::chrono::milliseconds(10 * host_->GetScheduler().Now());
        };
    }
    host_ = std::make_unique<host::Host>(std::move(hostOptions));
}

ScriptedHost::ScriptedHost() : ScriptedHost(ScriptedHostOptions{}) {}

// The host holds raw pointers to the terminals, which are declared later and would otherwise be
// destroyed first.
ScriptedHost::~ScriptedHost() { host_.reset(); }

void ScriptedHost::Type(int line, std::string_view bytes, uint64_t atTick) {
    // The event runs later, when the caller's bytes may be gone.
    std::string copy(bytes);
    host_->GetScheduler().At(atTick, [this, line, copy] {
        host_->DeliverBytes(line, {reinterpret_cast<const uint8_t*>(copy.data()), copy.size()});
    });
}

void ScriptedHost::DropAt(int line, uint64_t atTick) {
    host_->GetScheduler().At(atTick, [this, line] { host_->DropLine(line); });
}

void ScriptedHost::StartLine(int line, std::function<void(host::LineServices&)> program) {
    auto& terminal = terminals_[line];
    if (!terminal) terminal = std::make_unique<term::RecordingTerminal>();
    FarPtr record = host_->Map().CallerRecord(line);
    host_->Memory().SetByte(record + 0x3E, options_.terminalFlags);
    host_->StartLine(line, terminal.get(), std::move(program));
}

void ScriptedHost::RunModule(int line, std::string optData, Module::Tool tool) {
    // The tool is set on the host's module, not on the line, and a later call without a tool
    // leaves it in place.
    if (tool != nullptr) host_->GetModule().SetTool(tool);
    StartLine(line, [this, line, optData](host::LineServices& services) {
        try {
            host_->RunModule(services, optData);
        } catch (const LineDropped&) {
            aborted_[line] = true;
        }
    });
}

void ScriptedHost::Run() {
    // Once the script has run out, every line waiting for a key drops.
    host_->GetScheduler().onIdle = [this] {
        // True only when a line was newly ended; a second idle call finds nothing to change and
        // returns false, so idling cannot repeat forever.
        bool changed = false;
        for (auto& [line, terminal] : terminals_) {
            host::HostLine& l = host_->Line(line);
            if (!l.inputEnded) {
                l.inputEnded = true;
                changed = true;
            }
        }
        return changed;
    };
    host_->Run();
}

std::string ScriptedHost::Screen(int line) const {
    auto it = terminals_.find(line);
    return it == terminals_.end() ? std::string() : it->second->Text();
}

}  // namespace kesto::testing
