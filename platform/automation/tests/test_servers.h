// The identities of the two test servers, shared by the servers and the tests.
#pragma once

inline constexpr const char* test_inproc_class_id = "{5A0C1E2B-7D4F-4A6B-9C3D-1E2F3A4B5C6D}";
inline constexpr const char* test_inproc_prog_id = "Automation.TestCounter";
inline constexpr const char* test_local_class_id = "{8E7D6C5B-4A39-4281-B7C6-D5E4F3A2B1C0}";
inline constexpr const char* test_local_prog_id = "Automation.TestServer";
// What the in-process server looks up in the running-object table.
inline constexpr const char* test_host_prog_id = "Automation.TestHost";
