// net-snmp keeps the SNMP v3 users and security models it sets up in its own
// lists, which go with the SNMP library when it is unloaded after each query:
// the leak checker reports them as lost. They are net-snmp's, not ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libnetsnmp.so\n"; }
