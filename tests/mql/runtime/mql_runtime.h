#pragma once
// The MQL built-ins that ZerkaExtension.mqh and the samples call, for their
// translation to C++ (translate_mql.py). Each follows our reading of the MQL4
// or MQL5 reference, chosen by __MQL4__ / __MQL5__; where the two languages
// differ, both readings are here and the page is named. Chart functions answer
// from the terminal model (mql_terminal.h), whose charts are real windows.

#include <cfloat>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#if defined(__MQL4__) == defined(__MQL5__)
#error "define exactly one of __MQL4__ and __MQL5__"
#endif

namespace mql {

using mql_long = long long;
using mql_ulong = unsigned long long;
using uchar = unsigned char;
using ushort = unsigned short;
using uint = unsigned int;
using color = uint;
using datetime = mql_long;

// What stops an MQL program at once: the terminal's "critical runtime error"
// (https://www.mql5.com/en/docs/runtime/errors), e.g. an array index out of
// range or an import it cannot bind.
class CriticalError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A string as MQL has it: a value with a buffer, whose text ends at the
// first terminator in the buffer
// (https://www.mql5.com/en/docs/basis/types/stringconst), so that text a DLL
// writes into the buffer is what the program reads. A declared string has no
// buffer (NULL) until it gets a value; StringInit gives it exactly the room
// asked for, or none (https://docs.mql4.com/strings/stringinit). A copy takes
// the text, not the room: only StringInit makes room for a DLL's reply.
class string {
public:
    string() = default;
    string(const char* utf8);
    string(const wchar_t* text);
    string(const std::wstring& text);
    string(const string& other);
    string& operator=(const string& other);

    std::wstring Text() const;
    int Length() const;
    bool Null() const { return buffer_.empty(); }
    // The buffer a DLL gets: every unit of it, terminators included.
    std::vector<wchar_t>& Buffer() { return buffer_; }
    const std::vector<wchar_t>& Buffer() const { return buffer_; }

    string& operator+=(const string& other);

private:
    std::vector<wchar_t> buffer_;
};

string operator+(const string& a, const string& b);
bool operator==(const string& a, const string& b);
bool operator!=(const string& a, const string& b);

// Arrays. A fixed array (T a[N]) keeps its size; a dynamic one (T a[]) is
// sized by ArrayResize and by the functions that fill it. An index outside
// the array stops the program ("array out of range").
template <typename T>
class array {
public:
    array() = default;
    explicit array(int fixedSize) : items_(static_cast<size_t>(fixedSize)), fixed_(true) {}

    T& operator[](int index) { return items_.at(Checked(index)); }
    const T& operator[](int index) const { return items_.at(Checked(index)); }
    int Size() const { return static_cast<int>(items_.size()); }
    bool Fixed() const { return fixed_; }
    // The address of the first element, as a DLL gets it.
    T* data() { return items_.data(); }
    const T* data() const { return items_.data(); }
    std::vector<T>& Items() { return items_; }
    const std::vector<T>& Items() const { return items_; }

private:
    size_t Checked(int index) const {
        if (index < 0 || static_cast<size_t>(index) >= items_.size()) {
            throw CriticalError("array out of range: index " + std::to_string(index) + " of " +
                                std::to_string(items_.size()));
        }
        return static_cast<size_t>(index);
    }
    std::vector<T> items_;
    bool fixed_ = false;
};

// Binds an #import declaration (https://docs.mql4.com/runtime/imports: by
// the declared name, at the program's first call). A 32-bit stdcall DLL may
// export the plain name, its decoration "_name@N" (N: the bytes the declared
// parameters take on the stack), or both; the reference does not say which
// one the terminal looks up, so the tests run once each way. By default the
// plain name is looked up; the libraries named in MQL_BIND_DECORATED
// (separated by ';') are bound by the decoration only on 32-bit. A name not
// found stops the program, as the terminal's "cannot find 'name' in
// 'library'" does.
void* ImportedFunction(const char* library, const char* name, int stackBytes);

//--- Constants (https://docs.mql4.com/constants/namedconstants/otherconstants,
// https://www.mql5.com/en/docs/constants/namedconstants/otherconstants).
#ifdef __MQL4__
// MQL4 lists WHOLE_ARRAY as 0 and EMPTY_VALUE as 0x7FFFFFFF.
constexpr int WHOLE_ARRAY = 0;
constexpr double EMPTY_VALUE = 2147483647.0;
#else
constexpr int WHOLE_ARRAY = -1;
constexpr double EMPTY_VALUE = DBL_MAX;
#endif
constexpr int CHARTS_MAX = 100;
constexpr int INVALID_HANDLE = -1;
constexpr color clrNONE = 0xFFFFFFFF;
constexpr color CLR_NONE = clrNONE;
// Web colours are 0x00BBGGRR (https://docs.mql4.com/constants/objectconstants/webcolors).
constexpr color clrBlack = 0x000000;
constexpr color clrWhite = 0xFFFFFF;
constexpr color clrLightYellow = 0xE0FFFF;
constexpr color clrRed = 0x0000FF;

// windows.h, where a test includes it first, defines the same values.
#ifndef CP_ACP
constexpr uint CP_ACP = 0;
constexpr uint CP_UTF8 = 65001;
#endif

enum ENUM_INIT_RETCODE { INIT_SUCCEEDED = 0, INIT_FAILED = 1, INIT_PARAMETERS_INCORRECT = 2 };

// https://docs.mql4.com/constants/chartconstants/enum_chartevents
enum ENUM_CHART_EVENT { CHARTEVENT_KEYDOWN = 0, CHARTEVENT_OBJECT_CLICK = 1, CHARTEVENT_CLICK = 4 };

// MQL4's periods are minutes, and its offline charts have others (M2, H2...)
// that are not members (https://docs.mql4.com/constants/chartconstants/enum_timeframes);
// MQL5's hours, days, weeks and months are flag values
// (https://www.mql5.com/en/docs/constants/chartconstants/enum_timeframes).
#ifdef __MQL4__
enum ENUM_TIMEFRAMES {
    PERIOD_CURRENT = 0,
    PERIOD_M1 = 1,
    PERIOD_M5 = 5,
    PERIOD_M15 = 15,
    PERIOD_M30 = 30,
    PERIOD_H1 = 60,
    PERIOD_H4 = 240,
    PERIOD_D1 = 1440,
    PERIOD_W1 = 10080,
    PERIOD_MN1 = 43200
};
#else
enum ENUM_TIMEFRAMES {
    PERIOD_CURRENT = 0,
    PERIOD_M1 = 1,
    PERIOD_M2 = 2,
    PERIOD_M3 = 3,
    PERIOD_M4 = 4,
    PERIOD_M5 = 5,
    PERIOD_M6 = 6,
    PERIOD_M10 = 10,
    PERIOD_M12 = 12,
    PERIOD_M15 = 15,
    PERIOD_M20 = 20,
    PERIOD_M30 = 30,
    PERIOD_H1 = 0x4001,
    PERIOD_H2 = 0x4002,
    PERIOD_H3 = 0x4003,
    PERIOD_H4 = 0x4004,
    PERIOD_H6 = 0x4006,
    PERIOD_H8 = 0x4008,
    PERIOD_H12 = 0x400C,
    PERIOD_D1 = 0x4018,
    PERIOD_W1 = 0x8001,
    PERIOD_MN1 = 0xC001
};
#endif

enum ENUM_CHART_PROPERTY_INTEGER {
    CHART_WINDOW_HANDLE,
    CHART_WINDOWS_TOTAL,
    CHART_HEIGHT_IN_PIXELS,
    CHART_WIDTH_IN_PIXELS,
    CHART_COLOR_BACKGROUND,
    CHART_FIRST_VISIBLE_BAR,
    CHART_VISIBLE_BARS
};

enum ENUM_OBJECT { OBJ_TEXT = 101, OBJ_LABEL = 102, OBJ_BITMAP_LABEL = 107 };
enum ENUM_OBJECT_PROPERTY_INTEGER {
    OBJPROP_TIME,
    OBJPROP_CORNER,
    OBJPROP_XDISTANCE,
    OBJPROP_YDISTANCE,
    OBJPROP_XSIZE,
    OBJPROP_YSIZE,
    OBJPROP_STATE
};
enum ENUM_OBJECT_PROPERTY_STRING { OBJPROP_TEXT, OBJPROP_BMPFILE, OBJPROP_NAME };
enum ENUM_BASE_CORNER { CORNER_LEFT_UPPER = 0, CORNER_LEFT_LOWER, CORNER_RIGHT_LOWER, CORNER_RIGHT_UPPER };
enum ENUM_COLOR_FORMAT { COLOR_FORMAT_XRGB_NOALPHA, COLOR_FORMAT_ARGB_RAW, COLOR_FORMAT_ARGB_NORMALIZE };
enum ENUM_CRYPT_METHOD { CRYPT_BASE64 = 0 };
enum ENUM_TERMINAL_INFO_STRING { TERMINAL_DATA_PATH };

// TimeToString's modes (https://docs.mql4.com/convert/timetostring).
constexpr int TIME_DATE = 1;
constexpr int TIME_MINUTES = 2;
constexpr int TIME_SECONDS = 4;

//--- Strings (https://docs.mql4.com/strings, https://www.mql5.com/en/docs/strings).
int StringLen(const string& text);
bool StringInit(string& text, int length = 0, ushort character = 0);
ushort StringGetCharacter(const string& text, int position);
string ShortToString(ushort character);
int StringFind(const string& text, const string& match, int start = 0);
string StringSubstr(const string& text, int start, int length = -1);
int StringReplace(string& text, const string& find, const string& replacement);

//--- Conversions (https://docs.mql4.com/convert, https://www.mql5.com/en/docs/convert).
string IntegerToString(mql_long number, int width = 0, ushort fill = ' ');
string DoubleToString(double value, int digits = 8);
string TimeToString(datetime value, int mode = TIME_DATE | TIME_MINUTES);
int StringToCharArray(const string& text, array<uchar>& bytes, int start = 0, int count = -1, uint codepage = CP_ACP);
string CharArrayToString(const array<uchar>& bytes, int start = 0, int count = -1, uint codepage = CP_ACP);
string EnumToString(ENUM_TIMEFRAMES period);
bool MathIsValidNumber(double value);

// https://docs.mql4.com/common/getmicrosecondcount: microseconds since the
// start of the MQL program. Each program has its own start, taken as its
// first call: two programs that ask as soon after their starts read the same
// count, as they can in a terminal. A translated program passes its name.
mql_ulong GetMicrosecondCount(const char* program = "");

//--- Arrays and cryptography (https://docs.mql4.com/array, https://docs.mql4.com/common/cryptencode).
int CryptEncode(ENUM_CRYPT_METHOD method, const array<uchar>& data, const array<uchar>& key, array<uchar>& result);

// https://docs.mql4.com/array/arrayresize: a dynamic array takes the new
// size; a fixed one cannot be resized (-1).
template <typename T>
int ArrayResize(array<T>& items, int size, int reserve = 0) {
    (void)reserve;
    if (items.Fixed() || size < 0) return -1;
    items.Items().resize(static_cast<size_t>(size));
    return size;
}

template <typename T>
int ArraySize(const array<T>& items) {
    return items.Size();
}

//--- The terminal and its charts (https://docs.mql4.com/chart_operations,
// https://www.mql5.com/en/docs/chart_operations): chart 0 is the program's own
// chart; IDs are not indexes.
string TerminalInfoString(ENUM_TERMINAL_INFO_STRING property);
mql_long ChartID();
mql_long ChartFirst();
mql_long ChartNext(mql_long chart);
mql_long ChartGetInteger(mql_long chart, ENUM_CHART_PROPERTY_INTEGER property, int subWindow = 0);
string ChartSymbol(mql_long chart = 0);
ENUM_TIMEFRAMES ChartPeriod(mql_long chart = 0);
ENUM_TIMEFRAMES Period();
int PeriodSeconds(ENUM_TIMEFRAMES period = PERIOD_CURRENT);
void ChartRedraw(mql_long chart = 0);
datetime iTime(const string& symbol, ENUM_TIMEFRAMES period, int shift);

// The chart's digits, read when the program starts.
extern int _Digits;

// https://docs.mql4.com/chart_operations/chartscreenshot,
// https://www.mql5.com/en/docs/chart_operations/chartscreenshot: queues a
// rendering of the chart into the Files folder and returns; the chart writes
// the file later. False, with GetLastError set, when the request is refused.
// A name over 63 characters, outside Files, or not a BMP (the stand-in's
// renderer writes BMP only), or a size that is not positive, stops the
// program: stricter than the terminal's false.
enum ENUM_ALIGN_MODE { ALIGN_RIGHT, ALIGN_LEFT };
bool ChartScreenShot(mql_long chart, const string& fileName, int width, int height,
                     ENUM_ALIGN_MODE alignMode = ALIGN_RIGHT);

//--- Errors and the program's environment (https://docs.mql4.com/check/getlasterror,
// https://docs.mql4.com/common/resetlasterror, https://docs.mql4.com/check/mqlinfointeger).
int GetLastError();
void ResetLastError();
enum ENUM_MQL_INFO_INTEGER { MQL_TESTER };
int MQLInfoInteger(ENUM_MQL_INFO_INTEGER property);

//--- Files and folders of the terminal's Files folder, the program's sandbox
// (https://docs.mql4.com/files/foldercreate, /folderdelete, /filedelete;
// https://www.mql5.com/en/docs/files). FolderCreate makes one level: its
// parent must be there (the reference does not say it makes more), and a
// folder already there is no failure. FolderDelete deletes an empty folder
// only. A name outside the sandbox, or the common folder, stops the program.
constexpr int FILE_COMMON = 4096;
bool FolderCreate(const string& name, int commonFlag = 0);
bool FolderDelete(const string& name, int commonFlag = 0);
bool FileDelete(const string& name, int commonFlag = 0);

//--- Objects and resources: the terminal model records what was asked
// (https://docs.mql4.com/objects, https://www.mql5.com/en/docs/objects,
// https://docs.mql4.com/common/resourcecreate).
int ObjectsTotal(mql_long chart, int subWindow = -1, int type = -1);
string ObjectName(mql_long chart, int position, int subWindow = -1, int type = -1);
int ObjectFind(mql_long chart, const string& name);
bool ObjectCreate(mql_long chart, const string& name, ENUM_OBJECT type, int subWindow, datetime time, double price);
bool ObjectDelete(mql_long chart, const string& name);
mql_long ObjectGetInteger(mql_long chart, const string& name, ENUM_OBJECT_PROPERTY_INTEGER property, int modifier = 0);
string ObjectGetString(mql_long chart, const string& name, ENUM_OBJECT_PROPERTY_STRING property, int modifier = 0);
bool ObjectSetInteger(mql_long chart, const string& name, ENUM_OBJECT_PROPERTY_INTEGER property, mql_long value);
bool ObjectSetInteger(mql_long chart, const string& name, ENUM_OBJECT_PROPERTY_INTEGER property, int modifier,
                      mql_long value);
bool ObjectSetString(mql_long chart, const string& name, ENUM_OBJECT_PROPERTY_STRING property, const string& value);
bool ObjectSetString(mql_long chart, const string& name, ENUM_OBJECT_PROPERTY_STRING property, int modifier,
                     const string& value);
bool ResourceCreate(const string& name, const array<uint>& pixels, uint width, uint height, uint xOffset, uint yOffset,
                    uint rowWidth, ENUM_COLOR_FORMAT format);
void ResourceFree(const string& name);

//--- The journal.
void PrintLine(const std::wstring& line);

// https://docs.mql4.com/common/print: the arguments' texts one after another;
// bool as true/false, double with DoubleToString's default of 8 digits.
template <typename T>
std::wstring PrintText(const T& value) {
    if constexpr (std::is_same_v<T, bool>) {
        return value ? L"true" : L"false";
    } else if constexpr (std::is_floating_point_v<T>) {
        return DoubleToString(value, 8).Text();
    } else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
        return std::to_wstring(static_cast<mql_long>(value));
    } else {
        return string(value).Text();
    }
}

// A number joined to a string becomes its text, by Print's rules
// (https://docs.mql4.com/basis/types/casting,
// https://docs.mql4.com/strings/stringconcatenate). A double is refused here:
// how many digits it takes is left open, and a price must not lose any.
template <typename N, typename = std::enable_if_t<std::is_arithmetic_v<N> || std::is_enum_v<N>>>
std::wstring JoinedText(N number) {
    static_assert(!std::is_floating_point_v<N>,
                  "a double joined to a string: write DoubleToString(value, digits), whose digits are known");
    return PrintText(number);
}
template <typename N, typename = std::enable_if_t<std::is_arithmetic_v<N> || std::is_enum_v<N>>>
string operator+(const string& text, N number) {
    return string(text.Text() + JoinedText(number));
}
template <typename N, typename = std::enable_if_t<std::is_arithmetic_v<N> || std::is_enum_v<N>>>
string operator+(N number, const string& text) {
    return string(JoinedText(number) + text.Text());
}
template <typename N, typename = std::enable_if_t<std::is_arithmetic_v<N> || std::is_enum_v<N>>>
string& operator+=(string& text, N number) {
    return text += string(JoinedText(number));
}

template <typename... Values>
void Print(const Values&... values) {
    std::wstring line;
    ((line += PrintText(values)), ...);
    PrintLine(line);
}

}  // namespace mql

// The trade built-ins, for the programs that trade or watch trades.
#include "mql_trade.h"
