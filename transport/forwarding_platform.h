/*
 * Sends calls, results and error codes through one reference to the wrapped platform and keeps no
 * state of its own. Handles and error codes are therefore the inner platform's, and LastError
 * tells of the last call that reached it.
 */
#pragma once
// A platform that hands every call to another one. Wrappers that watch or note
// the transfers (the command line's failure notes, the tests' wire transcripts)
// derive from it and override only what they watch.

#include "transport/hid_platform.h"

namespace tavlo::hid {

// Methods for which Platform has a default body are forwarded too; otherwise the wrapper would run
// that default in place of the inner platform's own version. A new one added to Platform needs its
// line here, and the compiler will not ask for it.
class ForwardingPlatform : public Platform {
public:
    // The inner platform is not owned and must outlive this object.
    explicit ForwardingPlatform(Platform& inner) : m_inner(inner) {}

    bool ListInterfaces(std::vector<std::string>& paths) override {
        return m_inner.ListInterfaces(paths);
    }
    void ReleaseInterfaceList() override { m_inner.ReleaseInterfaceList(); }
    Handle Open(const std::string& path, Access access) override {
        return m_inner.Open(path, access);
    }
    bool GetAttributes(Handle handle, Attributes& out) override {
        return m_inner.GetAttributes(handle, out);
    }
    bool GetStrings(Handle handle, DeviceStrings& out) override {
        return m_inner.GetStrings(handle, out);
    }
    LengthsResult GetReportLengths(Handle handle, ReportLengths& out) override {
        return m_inner.GetReportLengths(handle, out);
    }
    bool Write(Handle handle, const uint8_t* report, size_t length) override {
        return m_inner.Write(handle, report, length);
    }
    WaitResult Read(Handle handle, uint8_t* report, size_t length, int timeoutMs) override {
        return m_inner.Read(handle, report, length, timeoutMs);
    }
    // The inner platform does its own reading here, so an override of Read in a derived class does
    // not see the reports dropped.
    int DropPending(Handle handle, size_t length, int settleMs) override {
        return m_inner.DropPending(handle, length, settleMs);
    }
    void Pause(int millis) override { m_inner.Pause(millis); }
    void Close(Handle handle) override { m_inner.Close(handle); }
    int LastError() const override { return m_inner.LastError(); }
    std::string ErrorText(int code) const override { return m_inner.ErrorText(code); }
    OpenRefusal ClassifyOpenError(int code) const override {
        return m_inner.ClassifyOpenError(code);
    }
    std::string NoRightsAdvice(Language language) const override {
        return m_inner.NoRightsAdvice(language);
    }
    std::string CanonicalDevicePath(const std::string& path) const override {
        return m_inner.CanonicalDevicePath(path);
    }

protected:
    Platform& m_inner;
};

}  // namespace tavlo::hid
