/* libipmi: IPMI sessions, the event filter table and the alert policy table as
   the provider relies on them. The stand-in in this folder simulates both
   tables in a state file. */
#ifndef HALVET_IPMI_H
#define HALVET_IPMI_H

#ifdef __cplusplus
extern "C" {
#endif

#define IPMI_SESSION_RECORD_SIZE 42
#define IPMI_PEF_ENTRY_SIZE 20
#define IPMI_ALERT_ENTRY_SIZE 3
#define IPMI_ALERT_TABLE_ENTRIES 60
#define IPMI_ALERT_TABLE_SIZE (IPMI_ALERT_ENTRY_SIZE * IPMI_ALERT_TABLE_ENTRIES)

/* Opens a session into the zeroed 42-byte record; 0 when open. */
int CreateIPMISession(void* session);
/* Closes a session; called after every use, also after a failed open. */
int CloseIPMISession(void* session);
/* Reads event filter table entry filterNumber (20 bytes); 0 on success. */
int CIM_GetPEFEntry(void* session, unsigned char filterNumber, unsigned char* entry, int timeout);
/* Reads the alert policy table (up to 60 entries of 3 bytes, numbered from 1)
   and its entry count; 0 on success. */
int CIM_GetAlertTable(void* session, unsigned char* table, unsigned char* count, int timeout);
/* Writes alert policy entry entryNumber (from 1; 0 is refused); 0 on success. */
int CIM_SetAnAlertEntry(void* session, unsigned char entryNumber, unsigned char* entry,
                        int timeout);

/* Stand-in only: the number of sessions open now. */
int IPMI_OpenSessionCount(void);

#ifdef __cplusplus
}
#endif

#endif
