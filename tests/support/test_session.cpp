/*
 * Assembles the host memory, module and session that a unit test calls into, and ties them to one
 * fake host. The members are built in the order the class declares them, and later ones take
 * references to earlier ones, so that order must hold. The memory is filled only once all of them
 * exist.
 */
#include "support/test_session.h"

#include "platform/host/header_writer.h"

namespace kesto::testing {

TestSession::TestSession(host::HostSettings settings, uint8_t line)
    : settings_(settings),
      line_(line),
      memory_(std::make_unique<HostMemory>()),
      map_(std::make_unique<host::HostMemoryMap>(*memory_, settings_)),
      module_(std::make_unique<Module>(*memory_, map_->ModuleSegment())),
      udata_(header::kUdataSize, 0),
      session_(SessionFor(host_, *memory_, module_->Shared(), udata_, map_->ModuleSegment())),
      shell_(session_.Shell()) {
    host::WriteServiceSlots(*memory_, *map_, settings_);
    host::WriteLineValues(*memory_, *map_, settings_, line_);
    host_.module = module_.get();
    host_.udata = udata_;
    host_.ownLine = line_;
    session_.state.output.session = &session_;
    session_.state.frame.attachedLine = 0xFF;
}

void TestSession::SetCallerByte(uint16_t offset, uint8_t value) {
    memory_->SetByte(map_->CallerRecord(line_) + offset, value);
}

void TestSession::Invoke(std::string_view optData, Module::Tool tool) {
    // A null tool makes no SetTool call, so it does not clear one set before.
    if (tool != nullptr) module_->SetTool(tool);
    try {
        module_->Invoke(host_, udata_, reinterpret_cast<const uint8_t*>(optData.data()),
                        static_cast<uint8_t>(optData.size()));
    } catch (const LineDropped&) {
        // A dropped line leaves Invoke by exception, so the invocation is ended through Abort
        // instead.
        module_->Abort(host_, udata_);
    }
    // Invoke leaves the session pointer cleared; tests go on using this one.
    session_.state.output.session = &session_;
}

}  // namespace kesto::testing
