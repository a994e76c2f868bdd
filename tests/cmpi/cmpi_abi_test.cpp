// Binary layout of the CMPI declarations on x86_64: every function table slot,
// every handle, the value records, scalar sizes and all codes, checked at
// compile time and again as test cases that name the first disagreement.
#include <cmpidt.h>
#include <cmpift.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <string_view>
#include <type_traits>

namespace {

// One member of a record: where it sits and how big it is.
struct Member {
  // Built by the macros from the record and member tokens, such as "CMPIBroker.bft". It views a
  // string literal, so it owns no storage and the row can be read in a constant expression.
  std::string_view name;
  // What the compiler computed from the included headers. The macros fill the fields by position
  // and all four numbers are std::size_t, so a reordering here must be mirrored in SLOT and AT:
  // the compiler would accept a mix-up of offset and size.
  std::size_t offset;
  // SLOT derives this from its index: getMessage2 has k = 20, so 8 * 20 = 160 bytes. AT takes the
  // byte offset as written.
  std::size_t expectedOffset;
  // Checked as well as the offset because padding can hide a narrower member. The 4-byte ftVersion
  // at 0 is followed by 4 unused bytes, and slot 1 still starts at 8.
  std::size_t size;
  // Fixed at 8 by SLOT; each AT row states its own.
  std::size_t expectedSize;
};

// Function table slot k: every slot on LP64 is pointer-sized at 8 * k.
#define SLOT(T, m, k) \
  { #T "." #m, offsetof(T, m), 8u * (k), sizeof(T::m), 8u }
// A member at a fixed offset with a fixed size.
#define AT(T, m, off, sz) \
  { #T "." #m, offsetof(T, m), (off), sizeof(T::m), (sz) }

// Rows stand alone, so their order only decides which mismatch is found first. Tables that open
// with a lone 4-byte ftVersion still have their first pointer in slot 1, since pointer alignment
// pads bytes 4 to 7. CMPIData works the same way: type takes bytes 0 to 1, state 2 to 3, and value
// waits until 8. The CMPIValue rows all expect offset 0 because the members overlap, and dataPtr,
// at 16 bytes, is the widest of them. A new member in the headers needs a row here to have its
// position checked.
constexpr Member kMembers[] = {
    // CMPIBrokerFT: two 4-byte words, then the name and 18 function slots.
    AT(CMPIBrokerFT, brokerCapabilities, 0, 4),
    AT(CMPIBrokerFT, brokerVersion, 4, 4),
    SLOT(CMPIBrokerFT, brokerName, 1),
    SLOT(CMPIBrokerFT, prepareAttachThread, 2),
    SLOT(CMPIBrokerFT, attachThread, 3),
    SLOT(CMPIBrokerFT, detachThread, 4),
    SLOT(CMPIBrokerFT, deliverIndication, 5),
    SLOT(CMPIBrokerFT, enumerateInstanceNames, 6),
    SLOT(CMPIBrokerFT, getInstance, 7),
    SLOT(CMPIBrokerFT, createInstance, 8),
    SLOT(CMPIBrokerFT, modifyInstance, 9),
    SLOT(CMPIBrokerFT, deleteInstance, 10),
    SLOT(CMPIBrokerFT, execQuery, 11),
    SLOT(CMPIBrokerFT, enumerateInstances, 12),
    SLOT(CMPIBrokerFT, associators, 13),
    SLOT(CMPIBrokerFT, associatorNames, 14),
    SLOT(CMPIBrokerFT, references, 15),
    SLOT(CMPIBrokerFT, referenceNames, 16),
    SLOT(CMPIBrokerFT, invokeMethod, 17),
    SLOT(CMPIBrokerFT, setProperty, 18),
    SLOT(CMPIBrokerFT, getProperty, 19),

    AT(CMPIBrokerEncFT, ftVersion, 0, 4),
    SLOT(CMPIBrokerEncFT, newInstance, 1),
    SLOT(CMPIBrokerEncFT, newObjectPath, 2),
    SLOT(CMPIBrokerEncFT, newArgs, 3),
    SLOT(CMPIBrokerEncFT, newString, 4),
    SLOT(CMPIBrokerEncFT, newArray, 5),
    SLOT(CMPIBrokerEncFT, newDateTime, 6),
    SLOT(CMPIBrokerEncFT, newDateTimeFromBinary, 7),
    SLOT(CMPIBrokerEncFT, newDateTimeFromChars, 8),
    SLOT(CMPIBrokerEncFT, newSelectExp, 9),
    SLOT(CMPIBrokerEncFT, classPathIsA, 10),
    SLOT(CMPIBrokerEncFT, toString, 11),
    SLOT(CMPIBrokerEncFT, isOfType, 12),
    SLOT(CMPIBrokerEncFT, getType, 13),
    SLOT(CMPIBrokerEncFT, getMessage, 14),
    SLOT(CMPIBrokerEncFT, logMessage, 15),
    SLOT(CMPIBrokerEncFT, trace, 16),
    SLOT(CMPIBrokerEncFT, newCMPIError, 17),
    SLOT(CMPIBrokerEncFT, openMessageFile, 18),
    SLOT(CMPIBrokerEncFT, closeMessageFile, 19),
    SLOT(CMPIBrokerEncFT, getMessage2, 20),

    AT(CMPIBrokerExtFT, ftVersion, 0, 4),
    SLOT(CMPIBrokerExtFT, resolveFileName, 1),
    SLOT(CMPIBrokerExtFT, newThread, 2),
    SLOT(CMPIBrokerExtFT, joinThread, 3),
    SLOT(CMPIBrokerExtFT, exitThread, 4),
    SLOT(CMPIBrokerExtFT, cancelThread, 5),
    SLOT(CMPIBrokerExtFT, threadSleep, 6),
    SLOT(CMPIBrokerExtFT, threadOnce, 7),
    SLOT(CMPIBrokerExtFT, createThreadKey, 8),
    SLOT(CMPIBrokerExtFT, destroyThreadKey, 9),
    SLOT(CMPIBrokerExtFT, getThreadSpecific, 10),
    SLOT(CMPIBrokerExtFT, setThreadSpecific, 11),
    SLOT(CMPIBrokerExtFT, newMutex, 12),
    SLOT(CMPIBrokerExtFT, destroyMutex, 13),
    SLOT(CMPIBrokerExtFT, lockMutex, 14),
    SLOT(CMPIBrokerExtFT, unlockMutex, 15),
    SLOT(CMPIBrokerExtFT, newCondition, 16),
    SLOT(CMPIBrokerExtFT, destroyCondition, 17),
    SLOT(CMPIBrokerExtFT, condWait, 18),
    SLOT(CMPIBrokerExtFT, timedCondWait, 19),
    SLOT(CMPIBrokerExtFT, signalCondition, 20),

    AT(CMPIBrokerMemFT, ftVersion, 0, 4),
    SLOT(CMPIBrokerMemFT, mark, 1),
    SLOT(CMPIBrokerMemFT, release, 2),
    SLOT(CMPIBrokerMemFT, cmpiMalloc, 3),
    SLOT(CMPIBrokerMemFT, cmpiCalloc, 4),
    SLOT(CMPIBrokerMemFT, cmpiRealloc, 5),
    SLOT(CMPIBrokerMemFT, cmpiStrDup, 6),
    SLOT(CMPIBrokerMemFT, cmpiFree, 7),
    SLOT(CMPIBrokerMemFT, freeInstance, 8),
    SLOT(CMPIBrokerMemFT, freeObjectPath, 9),
    SLOT(CMPIBrokerMemFT, freeArgs, 10),
    SLOT(CMPIBrokerMemFT, freeString, 11),
    SLOT(CMPIBrokerMemFT, freeArray, 12),
    SLOT(CMPIBrokerMemFT, freeDateTime, 13),
    SLOT(CMPIBrokerMemFT, freeSelectExp, 14),

    AT(CMPIContextFT, ftVersion, 0, 4),
    SLOT(CMPIContextFT, release, 1),
    SLOT(CMPIContextFT, clone, 2),
    SLOT(CMPIContextFT, getEntry, 3),
    SLOT(CMPIContextFT, getEntryAt, 4),
    SLOT(CMPIContextFT, getEntryCount, 5),
    SLOT(CMPIContextFT, addEntry, 6),

    AT(CMPIResultFT, ftVersion, 0, 4),
    SLOT(CMPIResultFT, release, 1),
    SLOT(CMPIResultFT, clone, 2),
    SLOT(CMPIResultFT, returnData, 3),
    SLOT(CMPIResultFT, returnInstance, 4),
    SLOT(CMPIResultFT, returnObjectPath, 5),
    SLOT(CMPIResultFT, returnDone, 6),
    SLOT(CMPIResultFT, returnError, 7),

    AT(CMPIErrorFT, ftVersion, 0, 4),
    SLOT(CMPIErrorFT, release, 1),
    SLOT(CMPIErrorFT, clone, 2),
    SLOT(CMPIErrorFT, getErrorType, 3),
    SLOT(CMPIErrorFT, getOtherErrorType, 4),
    SLOT(CMPIErrorFT, getOwningEntity, 5),
    SLOT(CMPIErrorFT, getMessageID, 6),
    SLOT(CMPIErrorFT, getMessage, 7),
    SLOT(CMPIErrorFT, getPerceivedSeverity, 8),
    SLOT(CMPIErrorFT, getProbableCause, 9),
    SLOT(CMPIErrorFT, getProbableCauseDescription, 10),
    SLOT(CMPIErrorFT, getRecommendedActions, 11),
    SLOT(CMPIErrorFT, getErrorSource, 12),
    SLOT(CMPIErrorFT, getErrorSourceFormat, 13),
    SLOT(CMPIErrorFT, getOtherErrorSourceFormat, 14),
    SLOT(CMPIErrorFT, getCIMStatusCode, 15),
    SLOT(CMPIErrorFT, getCIMStatusCodeDescription, 16),
    SLOT(CMPIErrorFT, getMessageArguments, 17),
    SLOT(CMPIErrorFT, setErrorType, 18),
    SLOT(CMPIErrorFT, setOtherErrorType, 19),
    SLOT(CMPIErrorFT, setProbableCauseDescription, 20),
    SLOT(CMPIErrorFT, setRecommendedActions, 21),
    SLOT(CMPIErrorFT, setErrorSource, 22),
    SLOT(CMPIErrorFT, setErrorSourceFormat, 23),
    SLOT(CMPIErrorFT, setOtherErrorSourceFormat, 24),
    SLOT(CMPIErrorFT, setCIMStatusCodeDescription, 25),
    SLOT(CMPIErrorFT, setMessageArguments, 26),

    AT(CMPIInstanceFT, ftVersion, 0, 4),
    SLOT(CMPIInstanceFT, release, 1),
    SLOT(CMPIInstanceFT, clone, 2),
    SLOT(CMPIInstanceFT, getProperty, 3),
    SLOT(CMPIInstanceFT, getPropertyAt, 4),
    SLOT(CMPIInstanceFT, getPropertyCount, 5),
    SLOT(CMPIInstanceFT, setProperty, 6),
    SLOT(CMPIInstanceFT, getObjectPath, 7),
    SLOT(CMPIInstanceFT, setPropertyFilter, 8),
    SLOT(CMPIInstanceFT, setObjectPath, 9),
    SLOT(CMPIInstanceFT, setPropertyWithOrigin, 10),

    AT(CMPIObjectPathFT, ftVersion, 0, 4),
    SLOT(CMPIObjectPathFT, release, 1),
    SLOT(CMPIObjectPathFT, clone, 2),
    SLOT(CMPIObjectPathFT, setNameSpace, 3),
    SLOT(CMPIObjectPathFT, getNameSpace, 4),
    SLOT(CMPIObjectPathFT, setHostname, 5),
    SLOT(CMPIObjectPathFT, getHostname, 6),
    SLOT(CMPIObjectPathFT, setClassName, 7),
    SLOT(CMPIObjectPathFT, getClassName, 8),
    SLOT(CMPIObjectPathFT, addKey, 9),
    SLOT(CMPIObjectPathFT, getKey, 10),
    SLOT(CMPIObjectPathFT, getKeyAt, 11),
    SLOT(CMPIObjectPathFT, getKeyCount, 12),
    SLOT(CMPIObjectPathFT, setNameSpaceFromObjectPath, 13),
    SLOT(CMPIObjectPathFT, setHostAndNameSpaceFromObjectPath, 14),
    SLOT(CMPIObjectPathFT, getClassQualifier, 15),
    SLOT(CMPIObjectPathFT, getPropertyQualifier, 16),
    SLOT(CMPIObjectPathFT, getMethodQualifier, 17),
    SLOT(CMPIObjectPathFT, getParameterQualifier, 18),
    SLOT(CMPIObjectPathFT, toString, 19),

    AT(CMPISelectExpFT, ftVersion, 0, 4),
    SLOT(CMPISelectExpFT, release, 1),
    SLOT(CMPISelectExpFT, clone, 2),
    SLOT(CMPISelectExpFT, evaluate, 3),
    SLOT(CMPISelectExpFT, getString, 4),
    SLOT(CMPISelectExpFT, getDOC, 5),
    SLOT(CMPISelectExpFT, getCOD, 6),
    SLOT(CMPISelectExpFT, evaluateUsingAccessor, 7),

    AT(CMPISelectCondFT, ftVersion, 0, 4),
    SLOT(CMPISelectCondFT, release, 1),
    SLOT(CMPISelectCondFT, clone, 2),
    SLOT(CMPISelectCondFT, getCountAndType, 3),
    SLOT(CMPISelectCondFT, getSubCondAt, 4),

    AT(CMPISubCondFT, ftVersion, 0, 4),
    SLOT(CMPISubCondFT, release, 1),
    SLOT(CMPISubCondFT, clone, 2),
    SLOT(CMPISubCondFT, getCount, 3),
    SLOT(CMPISubCondFT, getPredicateAt, 4),
    SLOT(CMPISubCondFT, getPredicate, 5),

    AT(CMPIPredicateFT, ftVersion, 0, 4),
    SLOT(CMPIPredicateFT, release, 1),
    SLOT(CMPIPredicateFT, clone, 2),
    SLOT(CMPIPredicateFT, getData, 3),
    SLOT(CMPIPredicateFT, evaluateUsingAccessor, 4),

    AT(CMPIArgsFT, ftVersion, 0, 4),
    SLOT(CMPIArgsFT, release, 1),
    SLOT(CMPIArgsFT, clone, 2),
    SLOT(CMPIArgsFT, addArg, 3),
    SLOT(CMPIArgsFT, getArg, 4),
    SLOT(CMPIArgsFT, getArgAt, 5),
    SLOT(CMPIArgsFT, getArgCount, 6),

    AT(CMPIStringFT, ftVersion, 0, 4),
    SLOT(CMPIStringFT, release, 1),
    SLOT(CMPIStringFT, clone, 2),
    SLOT(CMPIStringFT, getCharPtr, 3),

    AT(CMPIArrayFT, ftVersion, 0, 4),
    SLOT(CMPIArrayFT, release, 1),
    SLOT(CMPIArrayFT, clone, 2),
    SLOT(CMPIArrayFT, getSize, 3),
    SLOT(CMPIArrayFT, getSimpleType, 4),
    SLOT(CMPIArrayFT, getElementAt, 5),
    SLOT(CMPIArrayFT, setElementAt, 6),

    AT(CMPIEnumerationFT, ftVersion, 0, 4),
    SLOT(CMPIEnumerationFT, release, 1),
    SLOT(CMPIEnumerationFT, clone, 2),
    SLOT(CMPIEnumerationFT, getNext, 3),
    SLOT(CMPIEnumerationFT, hasNext, 4),
    SLOT(CMPIEnumerationFT, toArray, 5),

    AT(CMPIDateTimeFT, ftVersion, 0, 4),
    SLOT(CMPIDateTimeFT, release, 1),
    SLOT(CMPIDateTimeFT, clone, 2),
    SLOT(CMPIDateTimeFT, getBinaryFormat, 3),
    SLOT(CMPIDateTimeFT, getStringFormat, 4),
    SLOT(CMPIDateTimeFT, isInterval, 5),

    // MI tables: ftVersion and miVersion share the first word, then the name.
    AT(CMPIInstanceMIFT, ftVersion, 0, 4),
    AT(CMPIInstanceMIFT, miVersion, 4, 4),
    SLOT(CMPIInstanceMIFT, miName, 1),
    SLOT(CMPIInstanceMIFT, cleanup, 2),
    SLOT(CMPIInstanceMIFT, enumerateInstanceNames, 3),
    SLOT(CMPIInstanceMIFT, enumerateInstances, 4),
    SLOT(CMPIInstanceMIFT, getInstance, 5),
    SLOT(CMPIInstanceMIFT, createInstance, 6),
    SLOT(CMPIInstanceMIFT, modifyInstance, 7),
    SLOT(CMPIInstanceMIFT, deleteInstance, 8),
    SLOT(CMPIInstanceMIFT, execQuery, 9),

    AT(CMPIAssociationMIFT, ftVersion, 0, 4),
    AT(CMPIAssociationMIFT, miVersion, 4, 4),
    SLOT(CMPIAssociationMIFT, miName, 1),
    SLOT(CMPIAssociationMIFT, cleanup, 2),
    SLOT(CMPIAssociationMIFT, associators, 3),
    SLOT(CMPIAssociationMIFT, associatorNames, 4),
    SLOT(CMPIAssociationMIFT, references, 5),
    SLOT(CMPIAssociationMIFT, referenceNames, 6),

    AT(CMPIMethodMIFT, ftVersion, 0, 4),
    AT(CMPIMethodMIFT, miVersion, 4, 4),
    SLOT(CMPIMethodMIFT, miName, 1),
    SLOT(CMPIMethodMIFT, cleanup, 2),
    SLOT(CMPIMethodMIFT, invokeMethod, 3),

    AT(CMPIPropertyMIFT, ftVersion, 0, 4),
    AT(CMPIPropertyMIFT, miVersion, 4, 4),
    SLOT(CMPIPropertyMIFT, miName, 1),
    SLOT(CMPIPropertyMIFT, cleanup, 2),
    SLOT(CMPIPropertyMIFT, setProperty, 3),
    SLOT(CMPIPropertyMIFT, getProperty, 4),
    SLOT(CMPIPropertyMIFT, setPropertyWithOrigin, 5),

    AT(CMPIIndicationMIFT, ftVersion, 0, 4),
    AT(CMPIIndicationMIFT, miVersion, 4, 4),
    SLOT(CMPIIndicationMIFT, miName, 1),
    SLOT(CMPIIndicationMIFT, cleanup, 2),
    SLOT(CMPIIndicationMIFT, authorizeFilter, 3),
    SLOT(CMPIIndicationMIFT, mustPoll, 4),
    SLOT(CMPIIndicationMIFT, activateFilter, 5),
    SLOT(CMPIIndicationMIFT, deActivateFilter, 6),
    SLOT(CMPIIndicationMIFT, enableIndications, 7),
    SLOT(CMPIIndicationMIFT, disableIndications, 8),

    // Handles.
    SLOT(CMPIBroker, hdl, 0),
    SLOT(CMPIBroker, bft, 1),
    SLOT(CMPIBroker, eft, 2),
    SLOT(CMPIBroker, xft, 3),
    SLOT(CMPIBroker, mft, 4),
    SLOT(CMPIContext, hdl, 0),
    SLOT(CMPIContext, ft, 1),
    SLOT(CMPIResult, hdl, 0),
    SLOT(CMPIResult, ft, 1),
    SLOT(CMPIError, hdl, 0),
    SLOT(CMPIError, ft, 1),
    SLOT(CMPIInstance, hdl, 0),
    SLOT(CMPIInstance, ft, 1),
    SLOT(CMPIObjectPath, hdl, 0),
    SLOT(CMPIObjectPath, ft, 1),
    SLOT(CMPISelectExp, hdl, 0),
    SLOT(CMPISelectExp, ft, 1),
    SLOT(CMPISelectCond, hdl, 0),
    SLOT(CMPISelectCond, ft, 1),
    SLOT(CMPISubCond, hdl, 0),
    SLOT(CMPISubCond, ft, 1),
    SLOT(CMPIPredicate, hdl, 0),
    SLOT(CMPIPredicate, ft, 1),
    SLOT(CMPIArgs, hdl, 0),
    SLOT(CMPIArgs, ft, 1),
    SLOT(CMPIString, hdl, 0),
    SLOT(CMPIString, ft, 1),
    SLOT(CMPIArray, hdl, 0),
    SLOT(CMPIArray, ft, 1),
    SLOT(CMPIEnumeration, hdl, 0),
    SLOT(CMPIEnumeration, ft, 1),
    SLOT(CMPIDateTime, hdl, 0),
    SLOT(CMPIDateTime, ft, 1),
    SLOT(CMPIInstanceMI, hdl, 0),
    SLOT(CMPIInstanceMI, ft, 1),
    SLOT(CMPIAssociationMI, hdl, 0),
    SLOT(CMPIAssociationMI, ft, 1),
    SLOT(CMPIMethodMI, hdl, 0),
    SLOT(CMPIMethodMI, ft, 1),
    SLOT(CMPIPropertyMI, hdl, 0),
    SLOT(CMPIPropertyMI, ft, 1),
    SLOT(CMPIIndicationMI, hdl, 0),
    SLOT(CMPIIndicationMI, ft, 1),

    // Value records.
    AT(CMPIValuePtr, ptr, 0, 8),
    AT(CMPIValuePtr, length, 8, 4),
    AT(CMPIValue, uint64, 0, 8),
    AT(CMPIValue, uint32, 0, 4),
    AT(CMPIValue, uint16, 0, 2),
    AT(CMPIValue, uint8, 0, 1),
    AT(CMPIValue, sint64, 0, 8),
    AT(CMPIValue, sint32, 0, 4),
    AT(CMPIValue, sint16, 0, 2),
    AT(CMPIValue, sint8, 0, 1),
    AT(CMPIValue, real64, 0, 8),
    AT(CMPIValue, real32, 0, 4),
    AT(CMPIValue, boolean, 0, 1),
    AT(CMPIValue, char16, 0, 2),
    AT(CMPIValue, inst, 0, 8),
    AT(CMPIValue, ref, 0, 8),
    AT(CMPIValue, args, 0, 8),
    AT(CMPIValue, filter, 0, 8),
    AT(CMPIValue, Enum, 0, 8),
    AT(CMPIValue, array, 0, 8),
    AT(CMPIValue, string, 0, 8),
    AT(CMPIValue, chars, 0, 8),
    AT(CMPIValue, dateTime, 0, 8),
    AT(CMPIValue, dataPtr, 0, 16),
    AT(CMPIValue, Byte, 0, 1),
    AT(CMPIValue, Short, 0, 2),
    AT(CMPIValue, Int, 0, 4),
    AT(CMPIValue, Long, 0, 8),
    AT(CMPIValue, Float, 0, 4),
    AT(CMPIValue, Double, 0, 8),
    AT(CMPIData, type, 0, 2),
    AT(CMPIData, state, 2, 2),
    AT(CMPIData, value, 8, 16),
    AT(CMPIStatus, rc, 0, 4),
    AT(CMPIStatus, msg, 8, 8),
};

// A record or scalar and its size.
struct Size {
  // The type as spelled in the row; a typedef keeps its own name rather than that of the type
  // behind it.
  std::string_view name;
  // Taken from sizeof, so tail padding counts: length in CMPIValuePtr ends at byte 12, yet the
  // record occupies 16 because its pointer needs 8-byte alignment.
  std::size_t size;
  // For a function table this is 8 times one more than its last slot index. CMPIBrokerFT ends with
  // slot 19, giving 8 * 20 = 160; CMPIErrorFT ends with slot 26, giving 8 * 27 = 216.
  std::size_t expected;
};

// The label and the measured type come from the same token, so a row cannot report one type while
// measuring another.
#define SIZE(T, n) \
  { #T, sizeof(T), (n) }

// Sizes catch what offsets miss. A slot appended to CMPIBrokerFT would leave the listed offsets
// right but grow the table from 160 to 168 bytes. When a table gains a slot, its row here and its
// list in kMembers have to change together. The records follow from their members: CMPIBroker is
// five pointers, 40 bytes; the other handles are two pointers, 16 bytes; CMPIData is value's
// offset 8 plus its 16 bytes, 24; CMPIStatus is a 4-byte code, 4 bytes of padding and a pointer,
// 16.
constexpr Size kSizes[] = {
    SIZE(CMPIBrokerFT, 160),
    SIZE(CMPIBrokerEncFT, 168),
    SIZE(CMPIBrokerExtFT, 168),
    SIZE(CMPIBrokerMemFT, 120),
    SIZE(CMPIContextFT, 56),
    SIZE(CMPIResultFT, 64),
    SIZE(CMPIErrorFT, 216),
    SIZE(CMPIInstanceFT, 88),
    SIZE(CMPIObjectPathFT, 160),
    SIZE(CMPISelectExpFT, 64),
    SIZE(CMPISelectCondFT, 40),
    SIZE(CMPISubCondFT, 48),
    SIZE(CMPIPredicateFT, 40),
    SIZE(CMPIArgsFT, 56),
    SIZE(CMPIStringFT, 32),
    SIZE(CMPIArrayFT, 56),
    SIZE(CMPIEnumerationFT, 48),
    SIZE(CMPIDateTimeFT, 48),
    SIZE(CMPIInstanceMIFT, 80),
    SIZE(CMPIAssociationMIFT, 56),
    SIZE(CMPIMethodMIFT, 32),
    SIZE(CMPIPropertyMIFT, 48),
    SIZE(CMPIIndicationMIFT, 72),

    SIZE(CMPIValuePtr, 16),
    SIZE(CMPIValue, 16),
    SIZE(CMPIData, 24),
    SIZE(CMPIStatus, 16),
    SIZE(CMPIBroker, 40),
    SIZE(CMPIContext, 16),
    SIZE(CMPIResult, 16),
    SIZE(CMPIError, 16),
    SIZE(CMPIInstance, 16),
    SIZE(CMPIObjectPath, 16),
    SIZE(CMPISelectExp, 16),
    SIZE(CMPISelectCond, 16),
    SIZE(CMPISubCond, 16),
    SIZE(CMPIPredicate, 16),
    SIZE(CMPIArgs, 16),
    SIZE(CMPIString, 16),
    SIZE(CMPIArray, 16),
    SIZE(CMPIEnumeration, 16),
    SIZE(CMPIDateTime, 16),
    SIZE(CMPIInstanceMI, 16),
    SIZE(CMPIAssociationMI, 16),
    SIZE(CMPIMethodMI, 16),
    SIZE(CMPIPropertyMI, 16),
    SIZE(CMPIIndicationMI, 16),

    SIZE(CMPIBoolean, 1),
    SIZE(CMPIChar16, 2),
    SIZE(CMPIUint8, 1),
    SIZE(CMPIUint16, 2),
    SIZE(CMPIUint32, 4),
    SIZE(CMPIUint64, 8),
    SIZE(CMPISint8, 1),
    SIZE(CMPISint16, 2),
    SIZE(CMPISint32, 4),
    SIZE(CMPISint64, 8),
    SIZE(CMPIReal32, 4),
    SIZE(CMPIReal64, 8),
    SIZE(CMPICount, 4),
    SIZE(CMPIType, 2),
    SIZE(CMPIValueState, 2),
    SIZE(CMPIFlags, 4),
    SIZE(CMPIrc, 4),
    SIZE(CMPIPredOp, 4),
    SIZE(CMPIErrorType, 4),
    SIZE(CMPIErrorSeverity, 4),
    SIZE(CMPIErrorProbableCause, 4),
    SIZE(CMPIErrorSrcFormat, 4),
    SIZE(CMPIMsgFileHandle, 8),
};

// A named code and its value.
struct Code {
  // The constant's own identifier. The # operator does not expand its operand, so the name
  // survives even for a constant defined as a macro.
  std::string_view name;
  // A long gives enum constants and plain integer constants one row type, and holds the largest
  // entry, 32768, which a signed 16-bit field could not.
  long value;
  // Written as a plain number instead of through other constants, so a wrong base constant cannot
  // make both sides wrong alike.
  long expected;
};

// The explicit cast brings enumerators and integer constants to the same type before they enter
// the braces.
#define CODE(c, n) \
  { #c, static_cast < long>(c), (n) }

// Array codes are the element code plus CMPI_ARRAY: CMPI_uint32A is 8192 + 160 = 8352 and
// CMPI_stringA is 8192 + 5632 = 13824. Several names share a value on purpose of the encoding:
// CMPI_SINT, CMPI_sint8 and CMPI_INTEGER are all 192, and CMPI_keyInteger equals CMPI_sint64 at
// 240. A switch therefore cannot list both names of such a pair as cases. The nonzero value states
// are separate bits, so they combine: null and key together give 256 + 512 = 768. The invocation
// flags combine likewise, up to 1 + 2 + 4 + 8 = 15.
constexpr Code kCodes[] = {
    // Type codes.
    CODE(CMPI_null, 0),
    CODE(CMPI_SIMPLE, 2),
    CODE(CMPI_boolean, 2),
    CODE(CMPI_char16, 3),
    CODE(CMPI_REAL, 8),
    CODE(CMPI_real32, 8),
    CODE(CMPI_real64, 12),
    CODE(CMPI_UINT, 128),
    CODE(CMPI_uint8, 128),
    CODE(CMPI_uint16, 144),
    CODE(CMPI_uint32, 160),
    CODE(CMPI_uint64, 176),
    CODE(CMPI_SINT, 192),
    CODE(CMPI_sint8, 192),
    CODE(CMPI_sint16, 208),
    CODE(CMPI_sint32, 224),
    CODE(CMPI_sint64, 240),
    CODE(CMPI_INTEGER, 192),
    CODE(CMPI_ENC, 4096),
    CODE(CMPI_instance, 4096),
    CODE(CMPI_ref, 4352),
    CODE(CMPI_args, 4608),
    CODE(CMPI_class, 4864),
    CODE(CMPI_filter, 5120),
    CODE(CMPI_enumeration, 5376),
    CODE(CMPI_string, 5632),
    CODE(CMPI_chars, 5888),
    CODE(CMPI_dateTime, 6144),
    CODE(CMPI_ptr, 6400),
    CODE(CMPI_charsptr, 6656),
    CODE(CMPI_ARRAY, 8192),
    CODE(CMPI_SIMPLEA, 8194),
    CODE(CMPI_booleanA, 8194),
    CODE(CMPI_char16A, 8195),
    CODE(CMPI_REALA, 8200),
    CODE(CMPI_real32A, 8200),
    CODE(CMPI_real64A, 8204),
    CODE(CMPI_UINTA, 8320),
    CODE(CMPI_uint8A, 8320),
    CODE(CMPI_uint16A, 8336),
    CODE(CMPI_uint32A, 8352),
    CODE(CMPI_uint64A, 8368),
    CODE(CMPI_SINTA, 8384),
    CODE(CMPI_sint8A, 8384),
    CODE(CMPI_sint16A, 8400),
    CODE(CMPI_sint32A, 8416),
    CODE(CMPI_sint64A, 8432),
    CODE(CMPI_INTEGERA, 8384),
    CODE(CMPI_ENCA, 12288),
    CODE(CMPI_stringA, 13824),
    CODE(CMPI_charsA, 14080),
    CODE(CMPI_dateTimeA, 14336),
    CODE(CMPI_instanceA, 12288),
    CODE(CMPI_refA, 12544),
    CODE(CMPI_charsptrA, 14848),
    CODE(CMPI_keyInteger, 240),
    CODE(CMPI_keyString, 5632),
    CODE(CMPI_keyBoolean, 2),
    CODE(CMPI_keyRef, 4352),
    // Value states.
    CODE(CMPI_goodValue, 0),
    CODE(CMPI_nullValue, 256),
    CODE(CMPI_keyValue, 512),
    CODE(CMPI_notFound, 1024),
    CODE(CMPI_badValue, 32768),
    // Invocation flags.
    CODE(CMPI_FLAG_LocalOnly, 1),
    CODE(CMPI_FLAG_DeepInheritance, 2),
    CODE(CMPI_FLAG_IncludeQualifiers, 4),
    CODE(CMPI_FLAG_IncludeClassOrigin, 8),
    // Return codes.
    CODE(CMPI_RC_OK, 0),
    CODE(CMPI_RC_ERR_FAILED, 1),
    CODE(CMPI_RC_ERR_ACCESS_DENIED, 2),
    CODE(CMPI_RC_ERR_INVALID_NAMESPACE, 3),
    CODE(CMPI_RC_ERR_INVALID_PARAMETER, 4),
    CODE(CMPI_RC_ERR_INVALID_CLASS, 5),
    CODE(CMPI_RC_ERR_NOT_FOUND, 6),
    CODE(CMPI_RC_ERR_NOT_SUPPORTED, 7),
    CODE(CMPI_RC_ERR_CLASS_HAS_CHILDREN, 8),
    CODE(CMPI_RC_ERR_CLASS_HAS_INSTANCES, 9),
    CODE(CMPI_RC_ERR_INVALID_SUPERCLASS, 10),
    CODE(CMPI_RC_ERR_ALREADY_EXISTS, 11),
    CODE(CMPI_RC_ERR_NO_SUCH_PROPERTY, 12),
    CODE(CMPI_RC_ERR_TYPE_MISMATCH, 13),
    CODE(CMPI_RC_ERR_QUERY_LANGUAGE_NOT_SUPPORTED, 14),
    CODE(CMPI_RC_ERR_INVALID_QUERY, 15),
    CODE(CMPI_RC_ERR_METHOD_NOT_AVAILABLE, 16),
    CODE(CMPI_RC_ERR_METHOD_NOT_FOUND, 17),
    CODE(CMPI_RC_DO_NOT_UNLOAD, 50),
    CODE(CMPI_RC_NEVER_UNLOAD, 51),
    CODE(CMPI_RC_ERR_INVALID_HANDLE, 60),
    CODE(CMPI_RC_ERR_INVALID_DATA_TYPE, 61),
    CODE(CMPI_RC_ERROR_SYSTEM, 100),
    CODE(CMPI_RC_ERROR, 200),
    // Version.
    CODE(CMPICurrentVersion, 200),
    CODE(CMPI_VERSION, 200),
};

// Index of the first row that disagrees, or -1: lets one static_assert cover
// a whole table while the test cases below name the row.
template <typename Row, std::size_t N>
constexpr int firstMismatch(const Row (&rows)[N]) {
  // The array arrives by reference, so N is deduced from the table and new rows are covered
  // without a count to maintain. Scanning upwards makes the lowest wrong index the result.
  for (std::size_t i = 0; i < N; ++i) {
    // The branch must be chosen at compile time. Row is a template parameter, so the branches not
    // taken are discarded; with a plain if, reading offset from a Size row would not compile.
    if constexpr (std::is_same_v<Row, Member>) {
      // Both halves have to agree. A member at the right offset with the wrong width is as much a
      // mismatch as one that has moved.
      if (rows[i].offset != rows[i].expectedOffset || rows[i].size != rows[i].expectedSize)
        return static_cast<int>(i);
    } else if constexpr (std::is_same_v<Row, Size>) {
      // A Size row has a single pair to compare, with padding already included in the measured
      // number.
      if (rows[i].size != rows[i].expected) return static_cast<int>(i);
    } else {
      // Takes any row type other than Member and Size. A fourth kind of table would land here and
      // compile only if its rows also had value and expected.
      if (rows[i].value != rows[i].expected) return static_cast<int>(i);
    }
  }
  // Index 0 is a real mismatch, so callers have to compare with -1 and not test the result for
  // truth.
  return -1;
}

// Evaluated while compiling, which is why the table and firstMismatch are constexpr. A wrong
// offset or width stops the build of this test with this message.
static_assert(firstMismatch(kMembers) == -1, "a table slot or handle member is out of place");
// Complements the member check: it notices a table that has grown at its end or a record whose
// tail padding has changed.
static_assert(firstMismatch(kSizes) == -1, "a table, handle or scalar has the wrong size");
// Codes do not affect layout, so neither of the two checks before this one would notice a
// renumbered constant.
static_assert(firstMismatch(kCodes) == -1, "a type code, state, flag or rc has the wrong value");

// Scalar kinds a CMPI 2.0 object manager relies on.
static_assert(std::is_same_v<CMPIBoolean, unsigned char>);
// Stricter than the size row: a signed short also has 2 bytes, but it would sign-extend values
// from 32768 upwards when widened.
static_assert(std::is_same_v<CMPIChar16, unsigned short>);
// The largest type code in kCodes, CMPI_charsptrA at 14848, fits in these 16 bits.
static_assert(std::is_same_v<CMPIType, unsigned short>);
// CMPI_badValue is 32768, the top bit of 16. Unsigned storage keeps it positive; in a signed short
// it would read back as -32768 and no longer equal the constant.
static_assert(std::is_same_v<CMPIValueState, unsigned short>);
// A signed int would pass the 4-byte size check, so the signedness has to be pinned separately.
static_assert(std::is_same_v<CMPICount, unsigned int>);
// Also exact, so that masks built from the flag bits are tested in unsigned arithmetic.
static_assert(std::is_same_v<CMPIFlags, unsigned int>);
// Asks only for an enumeration and leaves its underlying type open. The 4-byte width comes from
// kSizes and the enumerator values from kCodes.
static_assert(std::is_enum_v<CMPIrc>);
// Signedness is sampled at the narrowest and widest types; the widths in between appear in kSizes.
static_assert(std::is_unsigned_v<CMPIUint8> && std::is_unsigned_v<CMPIUint64>);
// Plain char is signed on x86_64, so this accepts either char or signed char for CMPISint8.
static_assert(std::is_signed_v<CMPISint8> && std::is_signed_v<CMPISint64>);
// Size alone cannot tell a float from a 32-bit integer, though on x86_64 the two are passed in
// different kinds of register.
static_assert(std::is_floating_point_v<CMPIReal32> && std::is_floating_point_v<CMPIReal64>);
// The thread services hand threads, mutexes and conditions around as opaque pointers.
static_assert(std::is_same_v<CMPI_THREAD_TYPE, void*>);
// Since both are plain void*, the compiler does not stop a mutex from being passed where a
// condition is expected. Callers have to keep them apart.
static_assert(std::is_same_v<CMPI_MUTEX_TYPE, void*> && std::is_same_v<CMPI_COND_TYPE, void*>);

// Signatures of the slots the provider and the object manager exchange most.
static_assert(std::is_same_v<decltype(CMPIBrokerFT::enumerateInstanceNames),
                             CMPIEnumeration* (*)(const CMPIBroker*, const CMPIContext*,
                                                  const CMPIObjectPath*, CMPIStatus*)>);
// Offsets and widths stay the same when a parameter changes, so kMembers cannot see a wrong
// signature. Here decltype names the slot without needing an object, and is_same compares the
// return type, each parameter and each pointed-to const.
static_assert(std::is_same_v<decltype(CMPIBrokerEncFT::newString),
                             CMPIString* (*)(const CMPIBroker*, const char*, CMPIStatus*)>);
// Count comes before type. Both are unsigned integers, so a call with the two swapped would
// convert silently; pinning the order here keeps the declaration itself from drifting.
static_assert(std::is_same_v<decltype(CMPIBrokerEncFT::newArray),
                             CMPIArray* (*)(const CMPIBroker*, CMPICount, CMPIType, CMPIStatus*)>);
// The two strings have the same type, so this fixes their number and place but not their meaning.
// Callers write the namespace first and the class second, as in "root/cimv2", "CIM_Fan".
static_assert(
    std::is_same_v<decltype(CMPIBrokerEncFT::newObjectPath),
                   CMPIObjectPath* (*)(const CMPIBroker*, const char*, const char*, CMPIStatus*)>);
// CMPIData comes back by value. At 24 bytes it exceeds the 16 that x86_64 System V returns in
// registers, so the caller passes a hidden address for it; a different return type would change
// how the call is made.
static_assert(std::is_same_v<decltype(CMPIContextFT::getEntry),
                             CMPIData (*)(const CMPIContext*, const char*, CMPIStatus*)>);
// Both handles point to const, so a provider can return an instance it holds as const without a
// cast.
static_assert(std::is_same_v<decltype(CMPIResultFT::returnInstance),
                             CMPIStatus (*)(const CMPIResult*, const CMPIInstance*)>);
// The MI handle is not const, unlike the context. The last parameter is CMPIBoolean, an unsigned
// char, and a C++ function declared with bool there would have a different type.
static_assert(std::is_same_v<decltype(CMPIInstanceMIFT::cleanup),
                             CMPIStatus (*)(CMPIInstanceMI*, const CMPIContext*, CMPIBoolean)>);
// Provider entries return their CMPIStatus by value, while the broker's creation calls above fill
// one through a trailing pointer. The incoming instance is const, and the last parameter is a
// pointer to const char pointers.
static_assert(
    std::is_same_v<decltype(CMPIInstanceMIFT::modifyInstance),
                   CMPIStatus (*)(CMPIInstanceMI*, const CMPIContext*, const CMPIResult*,
                                  const CMPIObjectPath*, const CMPIInstance*, const char**)>);
// Ends in two single strings, where modifyInstance ends in an instance and a const char**. The
// differing types keep a function meant for one slot from being assigned to the other without a
// cast.
static_assert(std::is_same_v<decltype(CMPIInstanceMIFT::execQuery),
                             CMPIStatus (*)(CMPIInstanceMI*, const CMPIContext*, const CMPIResult*,
                                            const CMPIObjectPath*, const char*, const char*)>);
// The longest signature checked here, with nine parameters. System V on x86_64 passes the first
// six pointers in registers and the other three on the stack, so a parameter lost from the middle
// would shift all those after it.
static_assert(std::is_same_v<decltype(CMPIAssociationMIFT::associators),
                             CMPIStatus (*)(CMPIAssociationMI*, const CMPIContext*,
                                            const CMPIResult*, const CMPIObjectPath*, const char*,
                                            const char*, const char*, const char*, const char**)>);
// Six parameters, with two strings and no trailing const char**. It shares its first four with
// associators, but the types differ, so the two slots cannot take each other's function.
static_assert(
    std::is_same_v<decltype(CMPIAssociationMIFT::referenceNames),
                   CMPIStatus (*)(CMPIAssociationMI*, const CMPIContext*, const CMPIResult*,
                                  const CMPIObjectPath*, const char*, const char*)>);

// Every function table slot and handle member sits where a CMPI 2.0 object
// manager reads it.
TEST(CmpiAbi, EveryMemberSitsAtItsBinaryOffset) {
  // Expectations, not assertions, are used in the loop, so the remaining rows are still checked
  // after one disagrees.
  for (const Member& m : kMembers) {
    // The streamed name is printed only on failure and is what identifies the row, since each
    // failure comes from the same source line.
    EXPECT_EQ(m.offset, m.expectedOffset) << m.name;
    // Kept apart from the offset so that a member both moved and resized reports two failures with
    // their own numbers.
    EXPECT_EQ(m.size, m.expectedSize) << m.name;
  }
}

// Tables, handles, value records and scalars have their binary sizes.
TEST(CmpiAbi, EveryRecordAndScalarHasItsBinarySize) {
  // Going row by row reports actual and expected bytes with the type name, which a single index
  // from firstMismatch would not give.
  for (const Size& s : kSizes) EXPECT_EQ(s.size, s.expected) << s.name;
}

// Type codes, value states, flags, return codes and the version carry the
// values an object manager sends and expects.
TEST(CmpiAbi, EveryCodeHasItsStandardValue) {
  // Both sides are long, so they compare without a sign mismatch and print as decimal numbers.
  for (const Code& c : kCodes) EXPECT_EQ(c.value, c.expected) << c.name;
}

// The standard context entry names are the strings an object manager uses.
TEST(CmpiAbi, ContextEntryNamesAreTheStandardStrings) {
  // Entries are looked up by text, so the characters matter. EXPECT_STREQ compares them; comparing
  // pointers would be wrong because equal literals may have different addresses.
  EXPECT_STREQ(CMPIInvocationFlags, "CMPIInvocationFlags");
  // The comparison is case-sensitive, so a changed capital is a failure here.
  EXPECT_STREQ(CMPIPrincipal, "CMPIPrincipal");
  EXPECT_STREQ(CMPIInitNameSpace, "CMPIInitNameSpace");
  EXPECT_STREQ(CMPIRole, "CMPIRole");
  // The ending is "Doc", with only the D in capitals.
  EXPECT_STREQ(CMPISelectCondDoc, "CMPISelectCondDoc");
}

}  // namespace
