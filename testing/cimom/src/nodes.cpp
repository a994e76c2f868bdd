// Request memory: nodes and arenas, tombstones, the checks every call makes
// on the objects it is given, and the up-call gate.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "internal.h"

namespace testcimom::detail {
namespace {

// Head of this thread's chain of open request frames, innermost first. Being per thread, it needs
// no lock, and a frame pushed on one thread is not seen by another.
thread_local RequestFrame* t_frames = nullptr;

const void* TableOf(Kind kind) {
  switch (kind) {
    case Kind::String:
      return &kStringFT;
    case Kind::ObjectPath:
      return &kObjectPathFT;
    case Kind::Instance:
      return &kInstanceFT;
    case Kind::Array:
      return &kArrayFT;
    case Kind::Args:
      return &kArgsFT;
    case Kind::Context:
      return &kContextFT;
    case Kind::Result:
      return &kResultFT;
    case Kind::Enumeration:
      return &kEnumerationFT;
    case Kind::DateTime:
      return &kDateTimeFT;
  }
  return nullptr;
}

std::string Describe(const Node* node) {
  std::string what = KindName(node->kind);
  if (node->owner) what += std::string(" owned by a ") + KindName(node->owner->kind);
  return what;
}

}  // namespace

// The text comes from malloc in MakeStringPayload, so it must go back through free and not delete.
StringPayload::~StringPayload() { std::free(text); }

Arena::~Arena() {
  // Objects still alive die with their memory.
  for (const auto& node : nodes) {
    // Released nodes were already reported by ReleaseNode, so skipping them keeps each object
    // reported once. The object manager must still be alive at this point.
    if (!node->released) node->om->ObjectGone(node->kind);
  }
  for (void* block : blocks) std::free(block);
}

const char* KindName(Kind kind) {
  switch (kind) {
    case Kind::String:
      return "CMPIString";
    case Kind::ObjectPath:
      return "CMPIObjectPath";
    case Kind::Instance:
      return "CMPIInstance";
    case Kind::Array:
      return "CMPIArray";
    case Kind::Args:
      return "CMPIArgs";
    case Kind::Context:
      return "CMPIContext";
    case Kind::Result:
      return "CMPIResult";
    case Kind::Enumeration:
      return "CMPIEnumeration";
    case Kind::DateTime:
      return "CMPIDateTime";
  }
  return "CMPIObject";
}

// Picks the innermost frame that belongs to this object manager, since frames of several managers
// may be nested on one thread. Outside a request the manager's own arena takes the object.
Arena& CurrentArena(ObjectManager::Impl& om) {
  for (RequestFrame* f = t_frames; f; f = f->previous) {
    if (f->om == &om) return *f->arena;
  }
  return *om.ownArena;
}

void PushFrame(RequestFrame* frame) {
  frame->previous = t_frames;
  t_frames = frame;
}

void PopFrame(RequestFrame* frame) {
  // Walks the links rather than the frames, so a frame can be taken out from the middle as well as
  // from the top. A frame that is not in this thread's chain is left alone.
  for (RequestFrame** link = &t_frames; *link; link = &(*link)->previous) {
    if (*link == frame) {
      *link = frame->previous;
      return;
    }
  }
}

Node* MakeNode(ObjectManager::Impl& om, Arena& arena, Node* owner, Kind kind,
               std::unique_ptr<Payload> payload) {
  auto node = std::make_unique<Node>();
  node->kind = kind;
  node->om = &om;
  node->arena = &arena;
  node->owner = owner;
  node->ft = TableOf(kind);
  node->payload = std::move(payload);
  // A string's hdl is the character buffer itself, so code that reads hdl directly gets the text.
  // Other kinds point back to their own node.
  node->hdl = kind == Kind::String
                  ? static_cast<void*>(static_cast<StringPayload*>(node->payload.get())->text)
                  : static_cast<void*>(node.get());
  // Taken before the move below, which leaves `node` empty.
  Node* raw = node.get();
  // Covers the node list, the counter and the owner's child list together. That suffices for
  // children because MakeChild puts them in the container's arena.
  std::lock_guard<std::mutex> lock(arena.mutex);
  arena.nodes.push_back(std::move(node));
  ++arena.made;
  if (owner) owner->children.push_back(raw);
  om.ObjectMade(kind);
  return raw;
}

Node* MakeChild(Node* container, Kind kind, std::unique_ptr<Payload> payload) {
  return MakeNode(*container->om, *container->arena, container, kind, std::move(payload));
}

// A null text leaves the payload without a buffer, so a null string and an empty one stay apart;
// "" gets a buffer of one byte for the terminator.
std::unique_ptr<StringPayload> MakeStringPayload(const char* text) {
  auto p = std::make_unique<StringPayload>();
  if (text) {
    std::size_t n = std::strlen(text);
    p->text = static_cast<char*>(std::malloc(n + 1));
    if (!p->text) throw std::bad_alloc();
    std::memcpy(p->text, text, n + 1);
  }
  return p;
}

// Having no owner marks the object as the caller's, so Enter lets the caller release it, unlike
// one made by MakeChild. The other New functions below do the same.
Node* NewString(ObjectManager::Impl& om, const char* text) {
  return MakeNode(om, CurrentArena(om), nullptr, Kind::String, MakeStringPayload(text));
}

Node* NewPath(ObjectManager::Impl& om, Path path) {
  auto p = std::make_unique<PathPayload>();
  p->path = std::move(path);
  return MakeNode(om, CurrentArena(om), nullptr, Kind::ObjectPath, std::move(p));
}

Node* NewInstanceNode(ObjectManager::Impl& om, Instance instance) {
  auto p = std::make_unique<InstancePayload>();
  p->instance = std::move(instance);
  return MakeNode(om, CurrentArena(om), nullptr, Kind::Instance, std::move(p));
}

Node* NewArray(ObjectManager::Impl& om, Value array) {
  auto p = std::make_unique<ArrayPayload>();
  p->array = std::move(array);
  // The array object exists even when it was made from a null value, so the flag is cleared and
  // such an array simply has no elements.
  p->array.null = false;
  return MakeNode(om, CurrentArena(om), nullptr, Kind::Array, std::move(p));
}

Node* NewEntries(ObjectManager::Impl& om, Kind kind, std::vector<Property> entries) {
  auto p = std::make_unique<EntriesPayload>();
  p->entries = std::move(entries);
  return MakeNode(om, CurrentArena(om), nullptr, kind, std::move(p));
}

Node* NewEnumeration(ObjectManager::Impl& om, Value items) {
  auto p = std::make_unique<EnumerationPayload>();
  p->items = std::move(items);
  return MakeNode(om, CurrentArena(om), nullptr, Kind::Enumeration, std::move(p));
}

Node* NewDateTime(ObjectManager::Impl& om, std::string text) {
  auto p = std::make_unique<DateTimePayload>();
  p->text = std::move(text);
  return MakeNode(om, CurrentArena(om), nullptr, Kind::DateTime, std::move(p));
}

// Frees the content but keeps the node itself in its arena as a tombstone. That is what lets Enter
// and Arg recognise a later use or a second release and describe it.
void ReleaseNode(Node* node) {
  if (node->released) return;
  node->released = true;
  // The string's hdl keeps pointing at the freed buffer: a later read through
  // CMGetCharPtr is a use after free that the sanitizers report.
  node->payload.reset();
  node->views.clear();
  // What get calls handed out dies with its container, so later use of such a child is also
  // reported as use of a released object.
  for (Node* child : node->children) ReleaseNode(child);
  node->om->ObjectGone(node->kind);
  // Locked only after the children are done: they release through the same arena, and its mutex
  // cannot be taken twice by one thread.
  std::lock_guard<std::mutex> lock(node->arena->mutex);
  ++node->arena->released;
}

// Null is passed back without a violation and left for the caller to judge. A released node still
// passes, since its tombstone keeps the magic number.
Node* Peek(const void* handle) {
  if (!handle) return nullptr;
  Node* node = reinterpret_cast<Node*>(const_cast<void*>(handle));
  if (node->magic != kNodeMagic) {
    Violation(nullptr, "a handle that is not an object of the in-memory object manager");
    return nullptr;
  }
  return node;
}

// Returns only in Record mode; otherwise, or without a manager to record in, it prints the reason
// and aborts. The error handling after a call to it therefore matters for Record mode.
void Violation(ObjectManager::Impl* om, const std::string& what) {
  if (om) {
    std::unique_lock<std::mutex> lock(om->mutex);
    if (om->action == ViolationAction::Record) {
      om->violations.push_back(what);
      return;
    }
  }
  std::fprintf(stderr, "testcimom: violation: %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}

CMPIStatus MakeStatus(ObjectManager::Impl* om, CMPIrc rc, std::string_view message) {
  CMPIStatus st{rc, nullptr};
  // The message becomes a string object in the current arena and so counts as an object made.
  // Without a manager there is nowhere to make it, and the status carries the code alone.
  if (om && !message.empty()) st.msg = As<CMPIString>(NewString(*om, std::string(message).c_str()));
  return st;
}

void SetStatus(CMPIStatus* rc, ObjectManager::Impl* om, CMPIrc code, std::string_view message) {
  if (rc) *rc = MakeStatus(om, code, message);
}

Node* Enter(const void* handle, Kind kind, const char* function, CMPIStatus* rc, bool isRelease) {
  Node* node = Peek(handle);
  if (!node) {
    SetStatus(rc, nullptr, CMPI_RC_ERR_INVALID_HANDLE, "");
    return nullptr;
  }
  ObjectManager::Impl* om = node->om;
  // Counted before the checks, so a call with a wrong or released object is counted too. A failure
  // returned here is held back until the object has passed, so misuse is reported first.
  auto failure = om->Count(function);
  std::string problem;
  // The order decides which reason is given: wrong kind, then already released, then the ownership
  // rules, which apply to releases only. A released child is thus reported as a second release,
  // not as a child of its container.
  if (node->kind != kind) {
    problem = std::string("a ") + KindName(node->kind) + " passed to " + function;
  } else if (node->released) {
    problem =
        (isRelease ? std::string("second release of a ") : std::string("use of a released ")) +
        Describe(node) + " in " + function;
  } else if (isRelease && node->managerOwned) {
    problem = std::string("release of the ") + KindName(node->kind) +
              " that the object manager owns for the request, in " + function;
  } else if (isRelease && node->owner) {
    // What a get call handed out is its container's: the container releases
    // it, so a release by the caller would free it a second time.
    problem = std::string("release of a ") + Describe(node) + " in " + function;
  }
  if (!problem.empty()) {
    Violation(om, problem);
    SetStatus(rc, om, CMPI_RC_ERR_INVALID_HANDLE, problem);
    return nullptr;
  }
  // The object is fine, but the call has to fail with the code and message that Count supplied.
  if (failure) {
    SetStatus(rc, om, failure->rc, failure->message);
    return nullptr;
  }
  return node;
}

// The counterpart of Enter for calls made on the broker. A null broker only yields an invalid
// handle status, while a broker of another kind is a violation.
ObjectManager::Impl* EnterBroker(const CMPIBroker* broker, const char* function, CMPIStatus* rc) {
  if (!broker) {
    SetStatus(rc, nullptr, CMPI_RC_ERR_INVALID_HANDLE, "");
    return nullptr;
  }
  ObjectManager::Impl* om = FromBroker(broker);
  if (!om) {
    Violation(
        nullptr,
        std::string("a broker that is not one of the in-memory object manager, in ") + function);
    SetStatus(rc, nullptr, CMPI_RC_ERR_INVALID_HANDLE, "");
    return nullptr;
  }
  if (auto failure = om->Count(function)) {
    SetStatus(rc, om, failure->rc, failure->message);
    return nullptr;
  }
  return om;
}

// Checks a further argument of a call that Enter or EnterBroker has already counted, so it does
// not count again. A null result has two meanings: `bad` stays false for a null handle, which the
// caller may allow, and turns true for a wrong or released object.
Node* Arg(const void* handle, Kind kind, const char* function, bool* bad) {
  if (bad) *bad = false;
  Node* node = Peek(handle);
  if (!node) return nullptr;
  std::string problem;
  if (node->kind != kind) {
    problem = std::string("a ") + KindName(node->kind) + " passed as " + KindName(kind) + " to " +
              function;
  } else if (node->released) {
    problem = std::string("a released ") + Describe(node) + " passed to " + function;
  }
  if (problem.empty()) return node;
  Violation(node->om, problem);
  if (bad) *bad = true;
  return nullptr;
}

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    // Changes ASCII letters only, whatever the locale, so the bytes of UTF-8 text pass through
    // unchanged.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::optional<std::vector<std::string>> NameList(const char** names) {
  // No list and an empty list differ: a null pointer gives nullopt, while a list that starts with
  // its null terminator gives an empty vector.
  if (!names) return std::nullopt;
  std::vector<std::string> out;
  for (const char** n = names; *n; ++n) out.emplace_back(*n);
  return out;
}

}  // namespace testcimom::detail

namespace testcimom::detail {

CMPIStatus ReleaseObject(const void* handle, Kind kind, const char* function) {
  return GuardedStatus([&] {
    CMPIStatus rc = Ok();
    // The release flag turns on the ownership checks, so children of a container and objects the
    // manager owns are refused here. On refusal Enter has put the reason into `rc`, and nothing is
    // freed.
    Node* node = Enter(handle, kind, function, &rc, true);
    if (!node) return rc;
    ReleaseNode(node);
    return Ok();
  });
}

}  // namespace testcimom::detail
