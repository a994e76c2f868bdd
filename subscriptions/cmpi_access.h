// The few CMPI reads and status answers the subscription operations make,
// with every broker answer checked before use.
#ifndef HALVET_SUBSCRIPTIONS_CMPI_ACCESS_H
#define HALVET_SUBSCRIPTIONS_CMPI_ACCESS_H

#include <cmpidt.h>
#include <cmpift.h>

#include <cstdint>

namespace halvet::subscriptions {

// A status with rc and, when the broker can make one, the message `text` as a
// broker string (the broker's, for the request). A NULL text gives no message.
CMPIStatus Answer(const CMPIBroker* broker, CMPIrc rc, const char* text);

// The object manager's own status for a failed call; when it reports success
// although it delivered nothing, rc 1 without a message, so a failure never
// reaches the client as success.
CMPIStatus BrokerFailure(const CMPIStatus& status);

// The class name of `path`, or NULL when the path or its class cannot be read.
// The text belongs to the broker. `status` may be NULL.
const char* ClassNameOf(const CMPIObjectPath* path, CMPIStatus* status);

// The reference held in `data`, or NULL when it holds none (wrong type, null
// or missing value). The path is borrowed from whoever owns `data`.
const CMPIObjectPath* ReferenceOf(const CMPIData& data);

// The text held in `data` (a string or a C text), or NULL when it holds none.
const char* TextOf(const CMPIData& data);

// The integer held in `data` as a 16-bit unsigned value (its low 16 bits).
// False when `data` holds no integer.
bool Uint16Of(const CMPIData& data, std::uint16_t& value);

// getKey and getProperty with a status block that starts as rc 0. A NULL
// object reads as "no such key/property" (rc 12 and a notFound value).
CMPIData KeyOf(const CMPIObjectPath* path, const char* name, CMPIStatus* status);
CMPIData PropertyOf(const CMPIInstance* instance, const char* name, CMPIStatus* status);

}  // namespace halvet::subscriptions

#endif
