#include "core/file_names.h"
#include "core/text/utf.h"

#include <gtest/gtest.h>

#include <string>

using zerka::ExceedsNameLimits;
using zerka::NamesDevice;
using zerka::NamesDeviceNamespace;

TEST(FileNames, DeviceNamesWithAnyCaseExtensionOrFolder) {
    struct Case {
        std::u16string path;
        bool device;
    };
    const Case cases[] = {
        {u"NUL", true},         {u"con", true},           {u"COM1", true},      {u"lpt9", true},
        {u"CONIN$", true},      {u"conout$", true},       {u"AUX", true},       {u"nul.txt", true},
        {u"C:\\x\\PRN", true},  {u"C:\\x/Nul.tar.gz", true}, {u"C:NUL", true},  {u"NUL  ", true},
        {u"NUL:", true},        {u"C:\\x\\con:", true},   {u"COM\u00B9", true},   {u"lpt\u00B3.log", true},
        {u"NULL", false},       {u"COM", false},          {u"COM10", false},    {u"anul", false},
        {u"C:\\NUL\\x.txt", false}, {u"report.txt", false}, {u"", false},       {u"C:\\x\\", false},
        {u"C:", false},         {u"COM\u00B4", false},
    };
    for (const Case& c : cases) EXPECT_EQ(NamesDevice(c.path), c.device) << zerka::text::Utf16ToUtf8(c.path);
}

TEST(FileNames, DeviceNamespaceWithEitherSlash) {
    struct Case {
        std::u16string path;
        bool device;
    };
    // clang-format off
    const Case cases[] = {
        {u"\\\\.\\pipe\\x", true}, {u"//./pipe/x", true}, {u"\\\\./PhysicalDrive0", true},
        {u"\\\\?\\GLOBALROOT\\Device\\Null", true}, {u"//?/Volume{1}/x", true}, {u"\\\\?\\C:\\x.bmp", false},
        {u"//?/c:/x.bmp", false}, {u"\\\\?\\UNC\\host\\share\\x", false}, {u"//?/unc/host/share/x", false},
        {u"\\\\host\\share\\x.bmp", false}, {u"C:\\x.bmp", false}, {u"\\\\.", false},
        {u"", false},
    };
    // clang-format on
    for (const Case& c : cases) {
        EXPECT_EQ(NamesDeviceNamespace(c.path), c.device) << zerka::text::Utf16ToUtf8(c.path);
    }
}

TEST(FileNames, NameLimitsHoldWithOrWithoutTheLongPathPrefix) {
    const std::u16string longest(255, u'a');
    EXPECT_FALSE(ExceedsNameLimits(u"C:\\" + longest + u"\\" + longest));
    EXPECT_TRUE(ExceedsNameLimits(u"C:\\" + longest + u"a"));
    EXPECT_TRUE(ExceedsNameLimits(u"\\\\?\\C:\\" + std::u16string(40000, u'a')));
    EXPECT_TRUE(ExceedsNameLimits(u"C:\\" + std::u16string(40000, u'a')));
    std::u16string deep = u"\\\\?\\C:";
    while (deep.size() <= 32767) deep += u"\\" + std::u16string(200, u'b');
    EXPECT_TRUE(ExceedsNameLimits(deep));
    EXPECT_FALSE(ExceedsNameLimits(deep.substr(0, 32767)));
    EXPECT_FALSE(ExceedsNameLimits(u""));
}
