// The class names the subscription operations recognise (compared
// case-sensitively unless a function says otherwise).
#ifndef HALVET_SUBSCRIPTIONS_CLASS_NAMES_H
#define HALVET_SUBSCRIPTIONS_CLASS_NAMES_H

#include <string_view>

namespace halvet::subscriptions {

inline constexpr std::string_view kSubscriptionClass = "CIM_IndicationSubscription";
inline constexpr std::string_view kFilterClass = "CIM_IndicationFilter";
inline constexpr std::string_view kCimxmlHandlerClass = "CIM_ListenerDestinationCIMXML";
inline constexpr std::string_view kSmtpHandlerClass = "CIM_ListenerDestinationSMTP";
inline constexpr std::string_view kSnmpHandlerClass = "CIM_ListenerDestinationSNMP";

inline constexpr std::string_view kCimxmlFilterType = "CIMXML";
inline constexpr std::string_view kIpmiFilterType = "IPMIPEF";

// SubscriptionState values.
inline constexpr int kStateEnabled = 2;
inline constexpr int kStateDisabled = 4;

}  // namespace halvet::subscriptions

#endif
