/* Indication subscriptions: create, enable/disable and delete of
   CIM_IndicationSubscription instances, mapped onto the CIM-XML subscription
   store or the IPMI alert policy table. */
#ifndef HALVET_SUBSCRIPTIONS_H
#define HALVET_SUBSCRIPTIONS_H

#include <cmpidt.h>
#include <cmpift.h>

#include "halvet/export.h"

/* Carries out writes on subscription instances at two levels. The functions ending in _Association
   take the instance MI arguments plus the broker, while the others take plain values for one of
   the two stores. The CIM-XML group identifies a subscription by filter and handler name, the IPMI
   group by small numbers. */
HALVET_EXTERN_C_BEGIN

HALVET_EXPORT CMPIStatus CreateInstance_Association(CMPIInstanceMI* mi, const CMPIContext* ctx,
                                                    const CMPIResult* rslt,
                                                    const CMPIObjectPath* op,
                                                    const CMPIInstance* inst,
                                                    const CMPIBroker* broker) HALVET_NOEXCEPT;
HALVET_EXPORT CMPIStatus SetInstance_Association(CMPIInstanceMI* mi, const CMPIContext* ctx,
                                                 const CMPIResult* rslt, const CMPIObjectPath* op,
                                                 const CMPIInstance* inst, const char** properties,
                                                 const CMPIBroker* broker) HALVET_NOEXCEPT;
/* A delete brings no instance, so the subscription has to be identified from op alone. */
HALVET_EXPORT CMPIStatus DeleteInstance_Association(CMPIInstanceMI* mi, const CMPIContext* ctx,
                                                    const CMPIResult* rslt,
                                                    const CMPIObjectPath* op,
                                                    const CMPIBroker* broker) HALVET_NOEXCEPT;

/* Both names have the same type, so swapped arguments still compile; the filter comes first in all
   three CIM-XML functions. */
HALVET_EXPORT int Create_IndicationSubscriptionCIMXML(const char* filterName,
                                                      const char* handlerName,
                                                      int state) HALVET_NOEXCEPT;
/* The numbers are unsigned char, so a caller must check the range of a wider value beforehand: 256
   would arrive as 0. */
HALVET_EXPORT int Create_IndicationSubscriptionIPMI(unsigned char filterNumber, int state,
                                                    unsigned char channel,
                                                    unsigned char destination) HALVET_NOEXCEPT;
HALVET_EXPORT int Set_SubscriptionStateCIMXML(const char* filterName, const char* handlerName,
                                              int state) HALVET_NOEXCEPT;
/* state comes last here but second in Create_IndicationSubscriptionIPMI, and arguments in that
   other order still compile: 3, 1, 5, 2, meant as state 1, channel 5, destination 2, would be
   taken as channel 1, destination 5, state 2. */
HALVET_EXPORT int Set_SubscriptionStateIPMI(unsigned char policy, unsigned char channel,
                                            unsigned char destination, int state) HALVET_NOEXCEPT;
HALVET_EXPORT int Delete_SubscriptionCIMXML(const char* filterName,
                                            const char* handlerName) HALVET_NOEXCEPT;
HALVET_EXPORT int Delete_SubscriptionIPMI(unsigned char policy, unsigned char channel,
                                          unsigned char destination) HALVET_NOEXCEPT;

HALVET_EXTERN_C_END

#endif
