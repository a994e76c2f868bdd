/* What the object manager sees: the two factories, the MI functions of both
   function tables, start-up, and the own query function. */
#ifndef HALVET_PROVIDER_H
#define HALVET_PROVIDER_H

#include <cmpidt.h>
#include <cmpift.h>

#include "halvet/export.h"

/* Lets a CMPI object manager load the provider and call it for association instances and their
   traversal. A factory runs first, receives the broker and returns an MI; the manager then reaches
   the instance or association functions through that MI's function table. Whichever factory is
   called first triggers the one-time plugin load that later requests rely on. Results travel
   through rslt, while the returned CMPIStatus reports how the call ended. */
HALVET_EXTERN_C_BEGIN

HALVET_EXPORT CMPIInstanceMI* Halvet_AssociationProvider_Create_InstanceMI(
    const CMPIBroker* broker, const CMPIContext* ctx, CMPIStatus* rc) HALVET_NOEXCEPT;
/* CMPI managers look a factory up by the registered provider name followed by _Create_InstanceMI
   or _Create_AssociationMI, so renaming one, or dropping its C linkage, leaves that MI impossible
   to load. */
HALVET_EXPORT CMPIAssociationMI* Halvet_AssociationProvider_Create_AssociationMI(
    const CMPIBroker* broker, const CMPIContext* ctx, CMPIStatus* rc) HALVET_NOEXCEPT;

/* Loads the plugin table once and fills the helper library's table; 0. */
HALVET_EXPORT int CacheINI(void) HALVET_NOEXCEPT;

/* Instance MI. */
HALVET_EXPORT CMPIStatus Halvet_AssociationProviderCleanup(CMPIInstanceMI* mi,
                                                           const CMPIContext* ctx,
                                                           CMPIBoolean terminating) HALVET_NOEXCEPT;
/* Delivers object paths, not instances; op supplies the namespace and the class to enumerate. */
HALVET_EXPORT CMPIStatus Halvet_AssociationProviderEnumInstanceNames(
    CMPIInstanceMI* mi, const CMPIContext* ctx, const CMPIResult* rslt,
    const CMPIObjectPath* op) HALVET_NOEXCEPT;
/* properties is a NULL-terminated array of wanted names; a NULL array asks for all of them. */
HALVET_EXPORT CMPIStatus Halvet_AssociationProviderEnumInstances(
    CMPIInstanceMI* mi, const CMPIContext* ctx, const CMPIResult* rslt, const CMPIObjectPath* op,
    const char** properties) HALVET_NOEXCEPT;
/* op must identify one association instance, so both references have to be among its keys:
   GetInstanceForAssociation resolves the two ends from them and lets the plugin decide whether
   they belong together. */
HALVET_EXPORT CMPIStatus Halvet_AssociationProviderGetInstance(
    CMPIInstanceMI* mi, const CMPIContext* ctx, const CMPIResult* rslt, const CMPIObjectPath* op,
    const char** properties) HALVET_NOEXCEPT;
/* CreateInstance_Association takes these same arguments plus the broker, which an MI function is
   not handed as a parameter. */
HALVET_EXPORT CMPIStatus Halvet_AssociationProviderCreateInstance(
    CMPIInstanceMI* mi, const CMPIContext* ctx, const CMPIResult* rslt, const CMPIObjectPath* op,
    const CMPIInstance* inst) HALVET_NOEXCEPT;
HALVET_EXPORT CMPIStatus Halvet_AssociationProviderModifyInstance(
    CMPIInstanceMI* mi, const CMPIContext* ctx, const CMPIResult* rslt, const CMPIObjectPath* op,
    const CMPIInstance* inst, const char** properties) HALVET_NOEXCEPT;
HALVET_EXPORT CMPIStatus Halvet_AssociationProviderDeleteInstance(
    CMPIInstanceMI* mi, const CMPIContext* ctx, const CMPIResult* rslt,
    const CMPIObjectPath* op) HALVET_NOEXCEPT;
HALVET_EXPORT CMPIStatus Halvet_AssociationProviderExecQuery(
    CMPIInstanceMI* mi, const CMPIContext* ctx, const CMPIResult* rslt, const CMPIObjectPath* op,
    const char* query, const char* lang) HALVET_NOEXCEPT;

/* Association MI. */
HALVET_EXPORT CMPIStatus Halvet_AssociationProviderAssociationCleanup(
    CMPIAssociationMI* mi, const CMPIContext* ctx, CMPIBoolean terminating) HALVET_NOEXCEPT;
/* op is the source object, and a NULL filter restricts nothing. role names the reference property
   that holds the source, resultRole the one that holds the far end: a role equal to the name of
   slot 0 asks for the source on the left. */
HALVET_EXPORT CMPIStatus Halvet_AssociationProviderAssociators(
    CMPIAssociationMI* mi, const CMPIContext* ctx, const CMPIResult* rslt, const CMPIObjectPath* op,
    const char* assocClass, const char* resultClass, const char* role, const char* resultRole,
    const char** properties) HALVET_NOEXCEPT;
HALVET_EXPORT CMPIStatus Halvet_AssociationProviderAssociatorNames(
    CMPIAssociationMI* mi, const CMPIContext* ctx, const CMPIResult* rslt, const CMPIObjectPath* op,
    const char* assocClass, const char* resultClass, const char* role,
    const char* resultRole) HALVET_NOEXCEPT;
/* resultClass filters the association class here; in Associators that is the job of assocClass,
   and resultClass filters the far end instead. */
HALVET_EXPORT CMPIStatus Halvet_AssociationProviderReferences(
    CMPIAssociationMI* mi, const CMPIContext* ctx, const CMPIResult* rslt, const CMPIObjectPath* op,
    const char* resultClass, const char* role, const char** properties) HALVET_NOEXCEPT;
HALVET_EXPORT CMPIStatus Halvet_AssociationProviderReferenceNames(
    CMPIAssociationMI* mi, const CMPIContext* ctx, const CMPIResult* rslt, const CMPIObjectPath* op,
    const char* resultClass, const char* role) HALVET_NOEXCEPT;

/* The provider's own query answer: rc 7 "CIM_ERR_NOT_SUPPORTED", always. */
HALVET_EXPORT CMPIStatus ExecQuery_Association(CMPIInstanceMI* mi, const CMPIContext* ctx,
                                               const CMPIResult* rslt, const CMPIObjectPath* op,
                                               const char* query, const char* lang,
                                               const CMPIBroker* broker) HALVET_NOEXCEPT;

HALVET_EXTERN_C_END

#endif
