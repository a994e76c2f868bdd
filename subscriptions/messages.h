// The status texts of the subscription operations, word for word as clients
// and their scripts know them (spacing, line ends and spelling included).
#ifndef HALVET_SUBSCRIPTIONS_MESSAGES_H
#define HALVET_SUBSCRIPTIONS_MESSAGES_H

namespace halvet::subscriptions::messages {

// Shared by create, modify and delete.
inline constexpr char kNoClassName[] = "Unable to retrieve classname";
// ReadSubscriptionKeys answers this with rc 4 when a key lookup succeeds but yields no usable
// reference; a failed lookup passes on its own status instead.
inline constexpr char kInvalidReferences[] =
    "Invalid references : Specify proper references for Filter & Handler \n";

// Create.
inline constexpr char kCreateNotSupported[] = "Create Instance not supported";
inline constexpr char kAlreadyExists[] = "Instance Already Exists";
inline constexpr char kCreateBadState[] =
    "Only 2 (Enable) & 4 (Disable) are supoorted in SubscriptionState property";
inline constexpr char kNoFilterName[] = "Unable to retrieve Name property from Left Inst";
inline constexpr char kNoFilterType[] = "Unable to retrieve filter type from filter instance";
inline constexpr char kNoHandlerName[] = "Unable to retrieve Name property from Right Inst";
inline constexpr char kCreateCimxmlFailed[] =
    "Unable to create subscription for CIMXML Listener \n";
inline constexpr char kCreateIpmiFailed[] =
    "Unable to create subscription for SNMP/SMTP listener \n";

// Modify.
inline constexpr char kModifyNotSupported[] = "Modify Instance Instance not supported";
// Modify answers this whenever the fetch brings back no instance, whatever status the object
// manager gave, so the reason for a failed fetch is not in the reply.
inline constexpr char kModifyNotFound[] = "Instance does not Exist";
// Chosen only when the property lookup reports CMPI_RC_ERR_NO_SUCH_PROPERTY, that is when the
// instance sent by the client lacks SubscriptionState.
inline constexpr char kModifyOnlyState[] =
    "Modify Instance is only supported for \"SubscriptionState\" property";
// Covers both a value that cannot be read as an integer and a number other than 2 or 4, for
// example 3.
inline constexpr char kModifyBadState[] = "Unsupported value in SubscriptionState property";
inline constexpr char kModifyCimxmlFailed[] =
    "Unable to modify instance : Transition may be requested to same state \n";
// Answered when SwitchIpmiSubscription returns false; its CIM-XML counterpart above answers a
// non-zero result of Set_SubscriptionStateCIMXML.
inline constexpr char kModifyIpmiFailed[] =
    "Unable to modify instance : Same subscription state may be requested\n";

// Modify and delete: the Names of the two references.
inline constexpr char kNoFilterKeyName[] =
    "Unable to retrieve \"Name\" property from Left Instance \n";
inline constexpr char kNoHandlerKeyName[] =
    "Unable to retrieve \"Name\" property from Right Inst \n";

// Delete.
inline constexpr char kDeleteNotSupported[] = "Delete Instance not supported";
// Differs from kModifyNotFound in the lower-case "exist", so the two constants cannot be merged
// without changing a text clients know.
inline constexpr char kDeleteNotFound[] = "Instance does not exist";
inline constexpr char kDeleteCimxmlFailed[] = "Delete instance failed for CIMXML subscription";
inline constexpr char kDeleteIpmiFailed[] = "Delete instance failed SNMP/SMTP subscription";

}  // namespace halvet::subscriptions::messages

#endif
