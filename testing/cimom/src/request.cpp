// A request: request memory on the calling thread, with the context and the
// result the object manager hands to a provider call.
#include "internal.h"

namespace testcimom {

// Building a request pushes a frame that points at its arena, then makes one context node and one
// result node in that arena, and their handles go to a provider call. Context entries are read and
// changed in place in the context node's payload, while recorded results come back through a store
// shared with the result node. The frame is popped before the arena it points at is destroyed.
struct Request::State {
  detail::Arena arena;
  detail::RequestFrame frame{};
  detail::Node* context = nullptr;
  detail::Node* result = nullptr;
  std::shared_ptr<detail::ResultStore> store = std::make_shared<detail::ResultStore>();
};

namespace {
std::vector<Property>* ContextEntries(detail::Node* context) {
  // A context the provider released (a violation) has no entries left.
  if (context->released) return nullptr;
  // The pointer reaches into the payload, so it must not be kept past a release of the context.
  return &static_cast<detail::EntriesPayload*>(context->payload.get())->entries;
}
}  // namespace

Request::Request(ObjectManager& om) : om_(om), state_(std::make_unique<State>()) {
  ObjectManager::Impl& impl = om.impl();
  state_->frame = detail::RequestFrame{&impl, &state_->arena, nullptr};
  detail::PushFrame(&state_->frame);

  auto entries = std::make_unique<detail::EntriesPayload>();
  // The flags entry exists from the start, so a lookup finds 0 even when SetInvocationFlags is
  // never called.
  entries->entries.push_back(Property{CMPIInvocationFlags, Value::Uint32(0)});
  state_->context =
      detail::MakeNode(impl, state_->arena, nullptr, detail::Kind::Context, std::move(entries));
  state_->context->managerOwned = true;

  auto result = std::make_unique<detail::ResultPayload>();
  result->store = state_->store;
  state_->result =
      detail::MakeNode(impl, state_->arena, nullptr, detail::Kind::Result, std::move(result));
  state_->result->managerOwned = true;
}

Request::~Request() {
  detail::PopFrame(&state_->frame);
  // state_ goes now, and with its arena every object made in the request.
}

const CMPIContext* Request::Context() const { return detail::As<CMPIContext>(state_->context); }

const CMPIResult* Request::Result() const { return detail::As<CMPIResult>(state_->result); }

void Request::SetInvocationFlags(CMPIUint32 flags) {
  SetContextEntry(CMPIInvocationFlags, Value::Uint32(flags));
}

void Request::SetContextEntry(std::string_view name, const Value& value) {
  std::vector<Property>* entries = ContextEntries(state_->context);
  if (!entries) return;
  for (auto& e : *entries) {
    // A matching name is replaced in place, so no name is added twice; either way the version
    // rises.
    if (SameName(e.name, name)) {
      e.value = value;
      ++state_->context->version;
      return;
    }
  }
  entries->push_back(Property{std::string(name), value});
  ++state_->context->version;
}

// An empty result means a missing entry or a released context; an entry holding a null value is
// still returned.
std::optional<Value> Request::ContextEntry(std::string_view name) const {
  std::vector<Property>* entries = ContextEntries(state_->context);
  if (!entries) return std::nullopt;
  for (const auto& e : *entries) {
    if (SameName(e.name, name)) return e.value;
  }
  return std::nullopt;
}

RecordedResult Request::Recorded() const {
  std::lock_guard<std::mutex> lock(state_->store->mutex);
  return state_->store->recorded;
}

std::size_t Request::ObjectsMade() const {
  std::lock_guard<std::mutex> lock(state_->arena.mutex);
  return state_->arena.made;
}

std::size_t Request::ObjectsAlive() const {
  std::lock_guard<std::mutex> lock(state_->arena.mutex);
  // Both counters are read under one lock, so they belong together: 5 made and 3 released gives 2.
  return state_->arena.made - state_->arena.released;
}

}  // namespace testcimom
