// Function table of CMPIEnumeration: the answers of the broker's
// enumerations; what getNext and toArray hand out belongs to the enumeration.
#include "internal.h"

namespace testcimom::detail {
namespace {

// An enumeration is an array of items plus the index of the next one to hand out. Only getNext
// moves that index; hasNext compares it with the size, and toArray ignores it. Clones take their
// own copy of both, so reading one does not move the other.
EnumerationPayload& Data(Node* n) { return *static_cast<EnumerationPayload*>(n->payload.get()); }

CMPIStatus EnumRelease(CMPIEnumeration* en) {
  return ReleaseObject(en, Kind::Enumeration, "Enumeration.release");
}

CMPIEnumeration* EnumClone(const CMPIEnumeration* en, CMPIStatus* rc) {
  return Guarded(rc, [&]() -> CMPIEnumeration* {
    Node* n = Enter(en, Kind::Enumeration, "Enumeration.clone", rc);
    if (!n) return nullptr;
    SetOk(rc);
    Node* copy = NewEnumeration(*n->om, Data(n).items);
    // The copy goes on where the original stands: with one of three items read, its first getNext
    // gives the second.
    Data(copy).next = Data(n).next;
    return As<CMPIEnumeration>(copy);
  });
}

CMPIData EnumGetNext(const CMPIEnumeration* en, CMPIStatus* rc) {
  return Guarded(rc, [&]() -> CMPIData {
    Node* n = Enter(en, Kind::Enumeration, "Enumeration.getNext", rc);
    if (!n) return NotFoundData();
    EnumerationPayload& p = Data(n);
    // Reaching the end is reported as an error and does not move the index, so further calls give
    // the same answer.
    if (p.next >= p.items.elements.size()) {
      SetStatus(rc, n->om, CMPI_RC_ERR_NOT_FOUND, "no more elements");
      return NotFoundData();
    }
    std::size_t index = p.next++;
    SetOk(rc);
    // The key holds the item's position, so each item handed out has its own.
    return MakeData(n, IndexKey("e:", static_cast<CMPICount>(index)), p.items.elements[index]);
  });
}

CMPIBoolean EnumHasNext(const CMPIEnumeration* en, CMPIStatus* rc) {
  return Guarded(rc, [&]() -> CMPIBoolean {
    Node* n = Enter(en, Kind::Enumeration, "Enumeration.hasNext", rc);
    if (!n) return 0;
    SetOk(rc);
    return Data(n).next < Data(n).items.elements.size() ? 1 : 0;
  });
}

CMPIArray* EnumToArray(const CMPIEnumeration* en, CMPIStatus* rc) {
  return Guarded(rc, [&]() -> CMPIArray* {
    Node* n = Enter(en, Kind::Enumeration, "Enumeration.toArray", rc);
    if (!n) return nullptr;
    SetOk(rc);
    // The array holds the full set of items, including those getNext has already passed.
    return As<CMPIArray>(View(n, "array", [&] {
      auto p = std::make_unique<ArrayPayload>();
      p->array = Data(n).items;
      return MakeChild(n, Kind::Array, std::move(p));
    }));
  });
}

}  // namespace

const CMPIEnumerationFT kEnumerationFT = {CMPICurrentVersion, EnumRelease, EnumClone,
                                          EnumGetNext,        EnumHasNext, EnumToArray};

}  // namespace testcimom::detail
