//+------------------------------------------------------------------+
//| ZerkaExtension.mqh                                               |
//| Named, typed functions over ZerkaExtension.dll for MQL4 and MQL5:|
//| chart and terminal captures, text notes and small utilities.     |
//| The 32-bit terminal loads the DLL from MQL4\Libraries, the       |
//| 64-bit one from MQL5\Libraries; "Allow DLL imports" must be on.  |
//+------------------------------------------------------------------+
#ifndef ZERKA_EXTENSION_MQH
#define ZERKA_EXTENSION_MQH

#import "ZerkaExtension.dll"
int QuonExtension_GetVersion(string &buffer, int bufferLength);
int lIOO0Io11o111OIOI0IO0IO1o(string command, int client, string s1, string s2, string s3,
                              int i1, int i2, int i3, double d1, double d2, double d3,
                              string &so1, string &so2, string &so3,
                              int &io1[], int &io2[], int &io3[],
                              double &do1[], double &do2[], double &do3[]);
#import

// The terminal's own window is the top-level ancestor of a chart window;
// window handles are as wide as the terminal's pointers.
#ifdef __MQL5__
#import "user32.dll"
long GetAncestor(long window, uint flags);
#import
#else
#import "user32.dll"
int GetAncestor(int window, uint flags);
#import
#endif

// Prices and note font sizes are read by the DLL with the Windows regional
// number format, so they are written with its decimal separator.
#import "kernel32.dll"
int GetLocaleInfoW(int locale, int type, string &text, int length);
#import

#define ZERKA_OPEN_COMMAND        "Kx7QvRm2ZtWpH4nJcY8dLgBfS"
#define ZERKA_FOLDER_DESKTOP      "{Desktop}"
#define ZERKA_FOLDER_CLIPBOARD    "{Clipboard}"
#define ZERKA_FOLDER_CLIPBOARD_H  "{ClipboardH}"
// A note's Base64 text: 16384 typed units need at most 65536 characters;
// a longer text set by a program gets a reply as long as its own Base64.
#define ZERKA_NOTE_TEXT_CAPACITY  65537
#define ZERKA_FONT_NAME_CAPACITY  256
#define ZERKA_IMAGE_NAME_CAPACITY 41
#define ZERKA_NOTE_VALID          0x8000
// Places and sizes travel as 16-bit halves.
#define ZERKA_PACKED_MAXIMUM      32767

enum ZerkaSaveMode
  {
   ZERKA_ONE_FILE_PER_CHART = 0,       // One picture file per chart
   ZERKA_SINGLE_FILE_VERTICAL = 1,     // All charts stacked in one picture
   ZERKA_SINGLE_FILE_GRID = 2          // All charts in a grid in one picture
  };

enum ZerkaDateFormat
  {
   ZERKA_DATE_YMD_DOTS = 0,            // yyyy.MM.dd
   ZERKA_DATE_YMD_SLASHES = 1,         // yyyy/MM/dd
   ZERKA_DATE_MDY_DOTS = 2,            // MM.dd.yyyy
   ZERKA_DATE_MDY_SLASHES = 3,         // MM/dd/yyyy
   ZERKA_DATE_DMY_DOTS = 4,            // dd.MM.yyyy
   ZERKA_DATE_DMY_SLASHES = 5,         // dd/MM/yyyy
   ZERKA_DATE_REGIONAL = 6             // Windows short date
  };

enum ZerkaDirectionWords
  {
   ZERKA_WORDS_LONG_SHORT = 0,         // Long / Short
   ZERKA_WORDS_L_S = 1,                // L / S
   ZERKA_WORDS_BUY_SELL = 2,           // Buy / Sell
   ZERKA_WORDS_B_S = 3,                // B / S
   ZERKA_WORDS_JAPANESE = 4,           // Japanese buy / sell, two characters
   ZERKA_WORDS_JAPANESE_SHORT = 5      // Japanese buy / sell, one character
  };

enum ZerkaSplitter
  {
   ZERKA_SPLIT_TAB = 0,                // Tab
   ZERKA_SPLIT_COMMA = 1,              // ,
   ZERKA_SPLIT_SEMICOLON = 2,          // ;
   ZERKA_SPLIT_SPACE = 3,              // Space
   ZERKA_SPLIT_IDEOGRAPHIC_SPACE = 4   // Ideographic space
  };

enum ZerkaTradeFormat
  {
   ZERKA_TRADE_FULL = 0,                      // Direction, entry, exit, pips
   ZERKA_TRADE_DATE_DIRECTION_PIPS = 1,       // Date, direction, pips
   ZERKA_TRADE_DIRECTION_PIPS = 2,            // Direction, pips
   ZERKA_TRADE_SYMBOL_FULL = 3,               // Symbol, direction, entry, exit, pips
   ZERKA_TRADE_SYMBOL_DATE_DIRECTION_PIPS = 4,// Symbol, date, direction, pips
   ZERKA_TRADE_SYMBOL_DIRECTION_PIPS = 5,     // Symbol, direction, pips
   ZERKA_TRADE_DATE_DIRECTION = 6,            // Date, direction
   ZERKA_TRADE_SYMBOL_DATE_DIRECTION = 7      // Symbol, date, direction
  };

// Which point of a note its x and y denote.
enum ZerkaAnchor
  {
   ZERKA_ANCHOR_TOP_LEFT = 0,
   ZERKA_ANCHOR_MIDDLE_LEFT = 1,
   ZERKA_ANCHOR_BOTTOM_LEFT = 2,
   ZERKA_ANCHOR_BOTTOM_CENTER = 3,
   ZERKA_ANCHOR_BOTTOM_RIGHT = 4,
   ZERKA_ANCHOR_MIDDLE_RIGHT = 5,
   ZERKA_ANCHOR_TOP_RIGHT = 6,
   ZERKA_ANCHOR_TOP_CENTER = 7,
   ZERKA_ANCHOR_CENTER = 8
  };

enum ZerkaNoteResult
  {
   ZERKA_NOTE_DONE,          // the note was accepted or rendered: its fields are new
   ZERKA_NOTE_CANCELLED,     // the user closed the editor without accepting
   ZERKA_NOTE_DELETED,       // the user deleted the note or accepted an empty text
   ZERKA_NOTE_REFUSED,       // the note document was refused, or the DLL has shown an error
   ZERKA_NOTE_FAILED         // any other result; the DLL has shown why
  };

// Where a chart's picture comes from. The screen: the chart window is
// maximised, redrawn and copied, so whatever lies over it is pictured too.
// The terminal's renderer: ChartScreenShot draws the chart into a BMP file
// (https://docs.mql4.com/chart_operations/chartscreenshot,
// https://www.mql5.com/en/docs/chart_operations/chartscreenshot), and no
// window moves; a chart it refuses is copied from the screen.
enum ZerkaPictureSource
  {
   ZERKA_PICTURE_SCREEN = 0,           // Copied from the chart window on the screen
   ZERKA_PICTURE_TERMINAL = 1          // Rendered by the terminal, no window moves
  };

// The choices of a capture document. ZerkaCaptureDefaults() gives the
// values the DLL takes for missing attributes.
struct ZerkaCaptureOptions
  {
   ZerkaSaveMode saveMode;                 // chart captures only
   string   saveFolder;                    // a folder (may hold {Desktop}, {Symbol}, {Timeframe}) or a clipboard word
   string   fileNameBase;                  // start of the file names; may hold {Symbol}, {Timeframe}
   string   descriptionFontName;
   double   descriptionFontSize;           // points
   color    descriptionColor;
   bool     printDescription;              // draw the date and timeframe onto each picture
   datetime viewportStart;                 // first day offered for the description date
   datetime viewportEnd;                   // last day offered
   datetime defaultViewTime;               // day preselected
   bool     openImageAfterCapture;
   string   imageAppPath;                  // empty: the application Windows registers for PNG
   string   textAppPath;
   int      captureTextOnlyLongerThan;     // chart texts of this many characters or fewer stay out of the report
   int      waitAfterChartSizeChanged;     // milliseconds; chart captures only
   bool     forceRedrawAfterChartSizeChanged; // chart captures only
   bool     showImageCopiedToClipboardMessage;
   datetime cursorTime;                    // 0: no cursor line in the report
   bool     pngColourReduction;            // save pictures with few colours as palette PNGs
   ZerkaPictureSource pictureSource;       // chart captures only
   int      pictureWidth;                  // the terminal's rendering, in pixels; 0: the chart's own width
   int      pictureHeight;                 // 0: the height of the chart with its indicator windows
   int      pictureFileWait;               // milliseconds the DLL waits for each rendering
  };

// The description of a text note, kept by the calling program between calls.
struct ZerkaNote
  {
   string text;
   string fontName;
   double fontSize;            // points
   bool   bold;
   bool   italic;
   color  textColor;
   color  backColor;
   ZerkaAnchor anchor;
   int    x;                   // anchor point in the chart's client pixels
   int    y;
   int    width;               // text area size in pixels
   int    height;
   long   window;              // chart window handle (ZerkaChartWindow)
   string imageName;           // a new name from the DLL after each accepted edit or rendering
  };

void ZerkaCaptureDefaults(ZerkaCaptureOptions &options)
  {
   options.saveMode = ZERKA_ONE_FILE_PER_CHART;
   options.saveFolder = ZERKA_FOLDER_DESKTOP;
   options.fileNameBase = "ZerkaCapture-";
   options.descriptionFontName = "MS Gothic";
   options.descriptionFontSize = 36;
   options.descriptionColor = clrBlack;
   options.printDescription = false;
   options.viewportStart = 0;
   options.viewportEnd = 0;
   options.defaultViewTime = 0;
   options.openImageAfterCapture = false;
   options.imageAppPath = "";
   options.textAppPath = "";
   options.captureTextOnlyLongerThan = 2;
   options.waitAfterChartSizeChanged = 0;
   options.forceRedrawAfterChartSizeChanged = true;
   options.showImageCopiedToClipboardMessage = true;
   options.cursorTime = 0;
   options.pngColourReduction = true;
   options.pictureSource = ZERKA_PICTURE_SCREEN;
   options.pictureWidth = 1920;
   options.pictureHeight = 1080;
   options.pictureFileWait = 10000;
  }

void ZerkaNoteDefaults(ZerkaNote &note)
  {
   note.text = "";
   note.fontName = "Arial";
   note.fontSize = 20;
   note.bold = false;
   note.italic = false;
   note.textColor = clrBlack;
   note.backColor = clrLightYellow;
   note.anchor = ZERKA_ANCHOR_TOP_LEFT;
   note.x = 20;
   note.y = 20;
   note.width = 240;
   note.height = 80;
   note.window = 0;
   note.imageName = "";
  }

//--- Colours: MQL's color is 0x00BBGGRR, the DLL speaks 0xRRGGBB and 0xAARRGGBB.

int ZerkaRgb(color c)
  {
   return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
  }

color ZerkaColorOfArgb(int argb)
  {
   return (color)(((argb & 0xFF) << 16) | (argb & 0xFF00) | ((argb >> 16) & 0xFF));
  }

// The key's bytes are red, green, blue like a color; the top byte switches it on.
int ZerkaTransparentKey(color key)
  {
   return (key == clrNONE ? 0 : (int)((key & 0xFFFFFF) | 0xFF000000));
  }

// How far right of a note's left edge and below its top edge its anchor
// point lies; values outside the anchors count as the top-left corner.
int ZerkaAnchorOffsetX(ZerkaAnchor anchor, int width)
  {
   switch(anchor)
     {
      case ZERKA_ANCHOR_BOTTOM_CENTER:
      case ZERKA_ANCHOR_TOP_CENTER:
      case ZERKA_ANCHOR_CENTER:
         return width / 2;
      case ZERKA_ANCHOR_BOTTOM_RIGHT:
      case ZERKA_ANCHOR_MIDDLE_RIGHT:
      case ZERKA_ANCHOR_TOP_RIGHT:
         return width;
     }
   return 0;
  }

int ZerkaAnchorOffsetY(ZerkaAnchor anchor, int height)
  {
   switch(anchor)
     {
      case ZERKA_ANCHOR_MIDDLE_LEFT:
      case ZERKA_ANCHOR_MIDDLE_RIGHT:
      case ZERKA_ANCHOR_CENTER:
         return height / 2;
      case ZERKA_ANCHOR_BOTTOM_LEFT:
      case ZERKA_ANCHOR_BOTTOM_CENTER:
      case ZERKA_ANCHOR_BOTTOM_RIGHT:
         return height;
     }
   return 0;
  }

//--- Report format packing of "InitializeCaptureSettings".

int ZerkaPackReportChoices(ZerkaDateFormat dateFormat, ZerkaDirectionWords words, ZerkaSplitter splitter,
                           ZerkaTradeFormat tradeFormat)
  {
   return (dateFormat & 0xFF) | ((words & 0xFF) << 8) | ((splitter & 0xFF) << 16) | ((tradeFormat & 0xFF) << 24);
  }

int ZerkaPackReportOptions(int priceDigits, bool writeTexts)
  {
   return (priceDigits & 0xFF) | (writeTexts ? 0x100 : 0);
  }

//--- Document text. Every attribute value goes through ZerkaXmlEscape.

bool ZerkaIsHighSurrogate(ushort c)
  {
   return c >= 0xD800 && c <= 0xDBFF;
  }

bool ZerkaIsLowSurrogate(ushort c)
  {
   return c >= 0xDC00 && c <= 0xDFFF;
  }

// Line breaks and tabs become character references, so the DLL reads them
// back as they were; other control characters cannot be carried by XML. A
// surrogate without its partner is no character: it becomes U+FFFD, as the
// DLL's reader would refuse the whole document for it.
string ZerkaXmlEscape(string value)
  {
   string out = "";
   int n = StringLen(value);
   for(int i = 0; i < n; i++)
     {
      ushort c = StringGetCharacter(value, i);
      if(ZerkaIsHighSurrogate(c) && i + 1 < n && ZerkaIsLowSurrogate(StringGetCharacter(value, i + 1)))
        {
         out += ShortToString(c) + ShortToString(StringGetCharacter(value, i + 1));
         i++;
         continue;
        }
      if(ZerkaIsHighSurrogate(c) || ZerkaIsLowSurrogate(c))
         c = 0xFFFD;
      switch(c)
        {
         case '&':  out += "&amp;";  break;
         case '<':  out += "&lt;";   break;
         case '>':  out += "&gt;";   break;
         case '"':  out += "&quot;"; break;
         case '\'': out += "&apos;"; break;
         case '\r': out += "&#13;";  break;
         case '\n': out += "&#10;";  break;
         case '\t': out += "&#9;";   break;
         default:
            if(c >= 0x20 && c != 0xFFFE && c != 0xFFFF)
               out += ShortToString(c);
        }
     }
   return out;
  }

string ZerkaDecimalSeparator()
  {
   string text;
   StringInit(text, 8, 0);
   // LOCALE_USER_DEFAULT, LOCALE_SDECIMAL
   if(GetLocaleInfoW(0x0400, 0x000E, text, 8) <= 1)
      return ".";
   return text;
  }

string ZerkaAttr(string name, string value)
  {
   return " " + name + "=\"" + ZerkaXmlEscape(value) + "\"";
  }

string ZerkaAttrInt(string name, long value)
  {
   return ZerkaAttr(name, IntegerToString(value));
  }

string ZerkaAttrBool(string name, bool value)
  {
   return ZerkaAttr(name, value ? "true" : "false");
  }

// A number read by fixed rules: a point as decimal separator.
string ZerkaAttrNumber(string name, double value)
  {
   return ZerkaAttr(name, DoubleToString(value, 6));
  }

// A number read by the regional rules; EMPTY_VALUE leaves the attribute out.
string ZerkaAttrRegional(string name, double value)
  {
   if(value == EMPTY_VALUE || !MathIsValidNumber(value))
      return "";
   string text = DoubleToString(value, 8);
   StringReplace(text, ".", ZerkaDecimalSeparator());
   return ZerkaAttr(name, text);
  }

// 0 leaves the attribute out: the DLL's "no date" is 1970.01.01 00:00.
string ZerkaAttrTime(string name, datetime value)
  {
   if(value == 0)
      return "";
   return ZerkaAttr(name, TimeToString(value, TIME_DATE | TIME_SECONDS));
  }

// An empty value leaves the attribute out.
string ZerkaAttrPath(string name, string value)
  {
   if(value == "")
      return "";
   return ZerkaAttr(name, value);
  }

string ZerkaAttrColor(string name, color value)
  {
   return ZerkaAttrInt(name, ZerkaRgb(value));
  }

string ZerkaElement(string name, string attributes, string children)
  {
   if(children == "")
      return "<" + name + attributes + "/>";
   return "<" + name + attributes + ">" + children + "</" + name + ">";
  }

//--- Reading charts.

long ZerkaChartWindow(long chart)
  {
   return ChartGetInteger(chart, CHART_WINDOW_HANDLE);
  }

long ZerkaTerminalWindow(long chart)
  {
   // GA_ROOT
#ifdef __MQL5__
   return GetAncestor(ZerkaChartWindow(chart), 2);
#else
   return GetAncestor((int)ZerkaChartWindow(chart), 2);
#endif
  }

// "H1", "M15", "D1", "MN1", from the period's minutes: an MQL4 offline
// chart's period (M2, H2...) is no ENUM_TIMEFRAMES member, and MQL5's
// periods are not minutes.
string ZerkaTimeframeText(long chart)
  {
#ifdef __MQL4__
   int minutes = (int)ChartPeriod(chart);
#else
   int minutes = PeriodSeconds((ENUM_TIMEFRAMES)ChartPeriod(chart)) / 60;
#endif
   if(minutes <= 0)
      return "";
   if(minutes % 43200 == 0)
      return "MN" + IntegerToString(minutes / 43200);
   if(minutes % 10080 == 0)
      return "W" + IntegerToString(minutes / 10080);
   if(minutes % 1440 == 0)
      return "D" + IntegerToString(minutes / 1440);
   if(minutes % 60 == 0)
      return "H" + IntegerToString(minutes / 60);
   return "M" + IntegerToString(minutes);
  }

// The main chart's share of the height of all the chart's windows.
double ZerkaMainAreaShare(long chart)
  {
   int windows = (int)ChartGetInteger(chart, CHART_WINDOWS_TOTAL);
   double mainHeight = (double)ChartGetInteger(chart, CHART_HEIGHT_IN_PIXELS, 0);
   double allHeights = 0;
   for(int w = 0; w < windows; w++)
      allHeights += (double)ChartGetInteger(chart, CHART_HEIGHT_IN_PIXELS, w);
   if(allHeights <= 0)
      return 1;
   return mainHeight / allHeights;
  }

// The open times of the leftmost and the rightmost visible bar.
void ZerkaVisibleRange(long chart, datetime &first, datetime &last)
  {
   string symbol = ChartSymbol(chart);
   ENUM_TIMEFRAMES period = (ENUM_TIMEFRAMES)ChartPeriod(chart);
   int firstBar = (int)ChartGetInteger(chart, CHART_FIRST_VISIBLE_BAR);
   int lastBar = firstBar - (int)ChartGetInteger(chart, CHART_VISIBLE_BARS) + 1;
   if(lastBar < 0)
      lastBar = 0;
   first = iTime(symbol, period, firstBar);
   last = iTime(symbol, period, lastBar);
  }

// Widens the options' description date range to the chart's visible bars.
void ZerkaAddViewport(ZerkaCaptureOptions &options, long chart)
  {
   datetime first, last;
   ZerkaVisibleRange(chart, first, last);
   if(first == 0 || last == 0)
      return;
   if(options.viewportStart == 0 || first < options.viewportStart)
      options.viewportStart = first;
   if(last > options.viewportEnd)
      options.viewportEnd = last;
   options.defaultViewTime = options.viewportEnd;
  }

//--- Document builders.

string ZerkaTextXml(datetime time, string content)
  {
   return ZerkaElement("Text", ZerkaAttrTime("Time", time) + ZerkaAttr("Content", content), "");
  }

string ZerkaTextsXml(string texts)
  {
   return ZerkaElement("Texts", "", texts);
  }

// The chart's text objects of its main window, as a Texts element.
string ZerkaChartTextsXml(long chart)
  {
   string texts = "";
   int total = ObjectsTotal(chart, 0, OBJ_TEXT);
   for(int i = 0; i < total; i++)
     {
      string name = ObjectName(chart, i, 0, OBJ_TEXT);
      datetime time = (datetime)ObjectGetInteger(chart, name, OBJPROP_TIME);
      texts += ZerkaTextXml(time, ObjectGetString(chart, name, OBJPROP_TEXT));
     }
   return ZerkaTextsXml(texts);
  }

// Prices of EMPTY_VALUE are left out; profitInPips is written as given.
string ZerkaTradeXml(bool isBuy, datetime entryTime, double entryPrice, datetime exitTime, double exitPrice,
                     string profitInPips)
  {
   return ZerkaElement("Trade",
                       ZerkaAttrBool("IsBuy", isBuy)
                       + ZerkaAttrTime("EntryTime", entryTime)
                       + ZerkaAttrTime("ExitTime", exitTime)
                       + ZerkaAttrRegional("EntryPrice", entryPrice)
                       + ZerkaAttrRegional("ExitPrice", exitPrice)
                       + ZerkaAttr("ProfitInPips", profitInPips),
                       "");
  }

string ZerkaTradesXml(string trades)
  {
   return ZerkaElement("Trades", "", trades);
  }

// pictureFile: the full path of the BMP the terminal renders for the chart,
// or "" to copy the chart from the screen.
string ZerkaTargetXml(string symbol, string timeframeText, long window, color background, double mainAreaShare,
                      string textsXml, string pictureFile = "")
  {
   return ZerkaElement("Target",
                       ZerkaAttr("Symbol", symbol)
                       + ZerkaAttr("TimeframeText", timeframeText)
                       + ZerkaAttrInt("Window", window)
                       + ZerkaAttrColor("Background", background)
                       + ZerkaAttrNumber("ChartAreaHeight", mainAreaShare)
                       + ZerkaAttrPath("PictureFile", pictureFile),
                       textsXml);
  }

// One chart as a capture target, with its text objects.
string ZerkaChartTargetXml(long chart, string pictureFile = "")
  {
   return ZerkaTargetXml(ChartSymbol(chart), ZerkaTimeframeText(chart), ZerkaChartWindow(chart),
                         (color)ChartGetInteger(chart, CHART_COLOR_BACKGROUND), ZerkaMainAreaShare(chart),
                         ZerkaChartTextsXml(chart), pictureFile);
  }

string ZerkaDescriptionAttrs(const ZerkaCaptureOptions &options)
  {
   return ZerkaAttr("ChartDescriptionFontName", options.descriptionFontName)
          + ZerkaAttrNumber("ChartDescriptionFontSize", options.descriptionFontSize)
          + ZerkaAttrColor("ChartDescriptionColor", options.descriptionColor)
          + ZerkaAttrBool("PrintDescription", options.printDescription)
          + ZerkaAttrTime("ChartViewportStart", options.viewportStart)
          + ZerkaAttrTime("ChartViewportEnd", options.viewportEnd)
          + ZerkaAttrTime("DefaultChartViewTime", options.defaultViewTime);
  }

string ZerkaOpeningAttrs(const ZerkaCaptureOptions &options)
  {
   return ZerkaAttrBool("OpenImageAfterCapture", options.openImageAfterCapture)
          + ZerkaAttr("ImageAppPath", options.imageAppPath)
          + ZerkaAttr("TextAppPath", options.textAppPath)
          + ZerkaAttrInt("CaptureTextOnlyLongerThan", options.captureTextOnlyLongerThan);
  }

// children: Target elements and a Trades element.
string ZerkaChartCaptureXml(const ZerkaCaptureOptions &options, string children)
  {
   return ZerkaElement("ChartCaptureSetting",
                       ZerkaAttrInt("SaveMode", options.saveMode)
                       + ZerkaAttr("SaveFolder", options.saveFolder)
                       + ZerkaAttr("FileNameBase", options.fileNameBase)
                       + ZerkaDescriptionAttrs(options)
                       + ZerkaOpeningAttrs(options)
                       + ZerkaAttrInt("WaitAfterChartSizeChanged", options.waitAfterChartSizeChanged)
                       + ZerkaAttrBool("ForceRedrawAfterChartSizeChanged", options.forceRedrawAfterChartSizeChanged)
                       + ZerkaAttrBool("ShowImageCopiedToClipboardMessage", options.showImageCopiedToClipboardMessage)
                       + ZerkaAttrTime("CursorTime", options.cursorTime)
                       + ZerkaAttrBool("PngColourReduction", options.pngColourReduction)
                       + ZerkaAttrInt("PictureFileWait", options.pictureFileWait),
                       children);
  }

// window: the terminal window captured; chartWindow: the chart that places
// the description. children: a Trades and a Texts element.
string ZerkaTerminalCaptureXml(const ZerkaCaptureOptions &options, long window, long chartWindow, string symbol,
                               color background, double mainAreaShare, string children)
  {
   return ZerkaElement("MetatraderCaptureSetting",
                       ZerkaAttr("SaveFolder", options.saveFolder)
                       + ZerkaAttr("FileNameBase", options.fileNameBase)
                       + ZerkaDescriptionAttrs(options)
                       + ZerkaOpeningAttrs(options)
                       + ZerkaAttrInt("Window", window)
                       + ZerkaAttrInt("ChartDescriptionWindow", chartWindow)
                       + ZerkaAttrColor("Background", background)
                       + ZerkaAttrNumber("ChartAreaHeight", mainAreaShare)
                       + ZerkaAttrBool("ShowImageCopiedToClipboardMessage", options.showImageCopiedToClipboardMessage)
                       + ZerkaAttrTime("CursorTime", options.cursorTime)
                       + ZerkaAttr("Symbol", symbol)
                       + ZerkaAttrBool("PngColourReduction", options.pngColourReduction),
                       children);
  }

// The whole terminal window, with the description placed over the chart.
string ZerkaChartTerminalCaptureXml(const ZerkaCaptureOptions &options, long chart, string children)
  {
   return ZerkaTerminalCaptureXml(options, ZerkaTerminalWindow(chart), ZerkaChartWindow(chart), ChartSymbol(chart),
                                  (color)ChartGetInteger(chart, CHART_COLOR_BACKGROUND), ZerkaMainAreaShare(chart),
                                  children);
  }

// Base64 of the text's UTF-8 bytes, the form notes carry their text in.
// The counts are -1, "to the end" in both languages: WHOLE_ARRAY is -1 in
// MQL5 but 0 in MQL4, where it would convert nothing.
string ZerkaTextToBase64(string text)
  {
   uchar bytes[], key[], encoded[];
   int n = StringToCharArray(text, bytes, 0, -1, CP_UTF8);
   if(n > 0 && bytes[n - 1] == 0)
      n--;
   if(n <= 0)
      return "";
   ArrayResize(bytes, n);
   if(CryptEncode(CRYPT_BASE64, bytes, key, encoded) <= 0)
      return "";
   return CharArrayToString(encoded, 0, -1, CP_ACP);
  }

// A place inside what the packing holds: a note dragged above or left of
// the chart reads back negative, and the DLL refuses a negative place.
int ZerkaNotePlace(int value)
  {
   if(value < 0)
      return 0;
   return value > ZERKA_PACKED_MAXIMUM ? ZERKA_PACKED_MAXIMUM : value;
  }

// A size inside what the packing holds, said when it is cut.
int ZerkaNoteSize(string what, int value)
  {
   if(value <= ZERKA_PACKED_MAXIMUM)
      return value;
   Print("ZerkaExtension: the note's ", what, " of ", value, " pixels is cut to ", ZERKA_PACKED_MAXIMUM);
   return ZERKA_PACKED_MAXIMUM;
  }

// ImageDirectory is required by the DLL but not used by it.
string ZerkaNoteXml(const ZerkaNote &note)
  {
   return ZerkaElement("EditMultilineText",
                       ZerkaAttr("ImageDirectory", TerminalInfoString(TERMINAL_DATA_PATH))
                       + ZerkaAttrInt("X", ZerkaNotePlace(note.x))
                       + ZerkaAttrInt("Y", ZerkaNotePlace(note.y))
                       + ZerkaAttrInt("Width", ZerkaNoteSize("width", note.width))
                       + ZerkaAttrInt("Height", ZerkaNoteSize("height", note.height))
                       + ZerkaAttrColor("TextColor", note.textColor)
                       + ZerkaAttrColor("Background", note.backColor)
                       + ZerkaAttrInt("Window", note.window)
                       + ZerkaAttrInt("Anchor", note.anchor)
                       + ZerkaAttr("Font", note.fontName)
                       + ZerkaAttrRegional("FontSize", note.fontSize)
                       + ZerkaAttrBool("FontBold", note.bold)
                       + ZerkaAttrBool("FontItalic", note.italic)
                       + ZerkaAttr("UserText", ZerkaTextToBase64(note.text)),
                       "");
  }

//--- Commands.

// A command that reads its inputs and writes no output.
int ZerkaCommand(string command, int client, string s1, int i1 = 0, int i2 = 0, int i3 = 0)
  {
   string so1 = "", so2 = "", so3 = "";
   int io1[1], io2[1], io3[1];
   double do1[1], do2[1], do3[1];
   return lIOO0Io11o111OIOI0IO0IO1o(command, client, s1, "", "", i1, i2, i3, 0, 0, 0,
                                    so1, so2, so3, io1, io2, io3, do1, do2, do3);
  }

// A new client handle (0, 1, 2, ...), or -1.
int ZerkaOpen()
  {
   return ZerkaCommand(ZERKA_OPEN_COMMAND, 0, "");
  }

int zerkaProgramClient = -1;

// The DLL version this include was written for. A DLL of the same major
// version and a later minor one reads everything it sends; an older DLL
// ignores what it does not know, another major version reads other arguments.
#define ZERKA_INCLUDE_VERSION     "2.027"

// "M.mmm" as M * 1000 + mmm; -1 for any other text.
int ZerkaVersionNumber(string version)
  {
   int dot = StringFind(version, ".");
   if(dot < 1 || StringLen(version) != dot + 4)
      return -1;
   int number = 0;
   for(int i = 0; i < StringLen(version); i++)
     {
      if(i == dot)
         continue;
      int digit = StringGetCharacter(version, i) - '0';
      if(digit < 0 || digit > 9)
         return -1;
      number = number * 10 + digit;
     }
   return number;
  }

// 0 before the first use; 1 when the DLL suits this include; -1 when it does not.
int zerkaDllSuits = 0;

// The program's client, opened at the first call and reused for as long as
// the program runs; -1 when the DLL opens none, or when the DLL is not one
// this include can call: then no command is sent, and the journal says which
// versions met and what to reinstall. A program's global variables are its
// only store that ends with it: the terminal's global variables outlive the
// DLL, and with it the handles it gave.
int ZerkaClient()
  {
   if(zerkaDllSuits == 0)
     {
      string dll;
      StringInit(dll, 16, 0);
      if(QuonExtension_GetVersion(dll, 16) < 0)
         dll = "";
      int wanted = ZerkaVersionNumber(ZERKA_INCLUDE_VERSION);
      int found = ZerkaVersionNumber(dll);
      zerkaDllSuits = (found >= wanted && found / 1000 == wanted / 1000) ? 1 : -1;
      if(zerkaDllSuits < 0)
        {
#ifdef __MQL5__
         string folder = "MQL5";
#else
         string folder = "MQL4";
#endif
         if(dll == "")
            dll = "of no version";
         Print("ZerkaExtension.mqh ", ZERKA_INCLUDE_VERSION, " does not suit ZerkaExtension.dll ", dll,
               ": it needs the DLL ", ZERKA_INCLUDE_VERSION, " or a later ", wanted / 1000, ".x. Reinstall ",
               folder, "\\Libraries\\ZerkaExtension.dll and ", folder,
               "\\Include\\ZerkaExtension.mqh from one ZerkaExtension archive, then compile this program again.");
        }
     }
   if(zerkaDllSuits < 0)
      return -1;
   if(zerkaProgramClient < 0)
      zerkaProgramClient = ZerkaOpen();
   if(zerkaProgramClient < 0)
      Print("ZerkaExtension.dll did not open a client");
   return zerkaProgramClient;
  }

// "2.027", or "" when the DLL cannot be called.
string ZerkaVersion()
  {
   string buffer;
   StringInit(buffer, 16, 0);
   if(QuonExtension_GetVersion(buffer, 16) < 0)
      return "";
   return buffer;
  }

bool ZerkaInitializeCaptureSettings(int client, ZerkaDateFormat dateFormat, ZerkaDirectionWords words,
                                    ZerkaSplitter splitter, ZerkaTradeFormat tradeFormat, int priceDigits,
                                    bool writeTexts)
  {
   return ZerkaCommand("InitializeCaptureSettings", client, "",
                       ZerkaPackReportChoices(dateFormat, words, splitter, tradeFormat),
                       ZerkaPackReportOptions(priceDigits, writeTexts)) == 0;
  }

// settingsXml: from ZerkaChartCaptureXml. False when the capture failed (the
// DLL has shown why) or the user declined the date choice.
bool ZerkaCaptureCharts(int client, string settingsXml)
  {
   return ZerkaCommand("CaptureCharts", client, settingsXml) == 0;
  }

// settingsXml: from ZerkaTerminalCaptureXml or ZerkaChartTerminalCaptureXml.
//--- Pictures rendered by the terminal.

// The folder of Files that holds the renderings, one subfolder per capture.
#define ZERKA_PICTURE_FOLDER      "ZerkaPictures"

int zerkaPictureRuns = 0;
bool zerkaTesterSaid = false;

// Where ChartScreenShot puts its files, as a full path: the Files folder of
// the terminal's data folder (https://docs.mql4.com/constants/environment_state/terminalstatus,
// https://www.mql5.com/en/docs/constants/environment_state/terminalstatus).
string ZerkaFilesFolder()
  {
#ifdef __MQL5__
   return TerminalInfoString(TERMINAL_DATA_PATH) + "\\MQL5\\Files\\";
#else
   return TerminalInfoString(TERMINAL_DATA_PATH) + "\\MQL4\\Files\\";
#endif
  }

// A new folder of Files for one capture's renderings, "" when the charts are
// copied from the screen. Its name holds the program's client, which no
// other program has while the DLL is loaded, the program's count of runs
// and the tick count, so that it is unique per program and run; with the
// file names in it, it stays within the 63 characters ChartScreenShot takes.
// The strategy tester keeps its files apart (MQL4\Tester\Files, or the
// testing agent's own folder in MQL5), where the data path does not lead:
// there the charts are copied from the screen.
string ZerkaPictureRunFolder(int client, const ZerkaCaptureOptions &options)
  {
   if(options.pictureSource != ZERKA_PICTURE_TERMINAL)
      return "";
   // https://docs.mql4.com/check/mqlinfointeger
   if(MQLInfoInteger(MQL_TESTER))
     {
      if(!zerkaTesterSaid)
         Print("ZerkaExtension: in the strategy tester the charts are copied from the screen");
      zerkaTesterSaid = true;
      return "";
     }
   zerkaPictureRuns++;
   string folder = ZERKA_PICTURE_FOLDER + "\\" + IntegerToString(client) + "-" + IntegerToString(zerkaPictureRuns)
                   + "-" + IntegerToString(GetTickCount());
   // https://docs.mql4.com/files/foldercreate: the parent first, in case
   // the terminal makes one level at a time; it may be there already.
   FolderCreate(ZERKA_PICTURE_FOLDER);
   ResetLastError();
   if(!FolderCreate(folder))
     {
      int error = GetLastError();
      Print("ZerkaExtension: the folder ", folder, " could not be made in Files (error ", error,
            "); the charts are copied from the screen");
      return "";
     }
   return folder;
  }

string ZerkaPictureName(string folder, int index)
  {
   return folder + "\\" + IntegerToString(index) + ".bmp";
  }

// The size asked of the renderer: the options', or where they say 0 the
// chart's own, its indicator windows included.
int ZerkaPictureWidth(const ZerkaCaptureOptions &options, long chart)
  {
   if(options.pictureWidth > 0)
      return options.pictureWidth;
   return (int)ChartGetInteger(chart, CHART_WIDTH_IN_PIXELS);
  }

int ZerkaPictureHeight(const ZerkaCaptureOptions &options, long chart)
  {
   if(options.pictureHeight > 0)
      return options.pictureHeight;
   int height = 0;
   int windows = (int)ChartGetInteger(chart, CHART_WINDOWS_TOTAL);
   for(int w = 0; w < windows; w++)
      height += (int)ChartGetInteger(chart, CHART_HEIGHT_IN_PIXELS, w);
   return height;
  }

// Asks the terminal to render the chart into the run's folder: the file's
// full path, or "" for a chart copied from the screen. The terminal queues
// the request and writes the file later; the DLL waits for it.
string ZerkaRenderChart(const ZerkaCaptureOptions &options, string folder, long chart, int index)
  {
   if(folder == "")
      return "";
   string name = ZerkaPictureName(folder, index);
   ResetLastError();
   if(!ChartScreenShot(chart, name, ZerkaPictureWidth(options, chart), ZerkaPictureHeight(options, chart)))
     {
      int error = GetLastError();
      Print("ZerkaExtension: the terminal did not render the chart ", ChartSymbol(chart), " ", ZerkaTimeframeText(chart),
            " (error ", error, "); it is copied from the screen");
      return "";
     }
   return ZerkaFilesFolder() + name;
  }

// Deletes the run's renderings and its folder, and the parent folder when no
// other run uses it (https://docs.mql4.com/files/filedelete,
// https://docs.mql4.com/files/folderdelete: only an empty folder goes).
void ZerkaRemovePictures(string folder, int count)
  {
   if(folder == "")
      return;
   for(int i = 0; i < count; i++)
      FileDelete(ZerkaPictureName(folder, i));
   FolderDelete(folder);
   FolderDelete(ZERKA_PICTURE_FOLDER);
  }

// Captures the charts, in this order, each with its text objects, and
// children (a Trades element, or "") after them, from the source the
// options choose. The terminal's renderings are deleted after the call,
// whatever it returned. False as ZerkaCaptureCharts.
bool ZerkaCaptureChartList(int client, const ZerkaCaptureOptions &options, const long &charts[], int count,
                           string children)
  {
   string folder = ZerkaPictureRunFolder(client, options);
   string targets = "";
   for(int i = 0; i < count; i++)
      targets += ZerkaChartTargetXml(charts[i], ZerkaRenderChart(options, folder, charts[i], i));
   bool captured = ZerkaCaptureCharts(client, ZerkaChartCaptureXml(options, targets + children));
   ZerkaRemovePictures(folder, count);
   return captured;
  }

bool ZerkaCaptureTerminal(int client, string settingsXml)
  {
   return ZerkaCommand("CaptureMetatrader", client, settingsXml) == 0;
  }

bool ZerkaSetClipboardText(int client, string text)
  {
   return ZerkaCommand("SetClipboardText", client, text) == 0;
  }

bool ZerkaDeleteFile(int client, string path)
  {
   return ZerkaCommand("DeleteFile", client, path) == 0;
  }

// False also when the question could not be answered.
bool ZerkaFileExists(int client, string path)
  {
   string so1 = "", so2 = "", so3 = "";
   int io1[1], io2[1], io3[1];
   double do1[1], do2[1], do3[1];
   io1[0] = 0;
   int result = lIOO0Io11o111OIOI0IO0IO1o("FileExists", client, path, "", "", 0, 0, 0, 0, 0, 0,
                                          so1, so2, so3, io1, io2, io3, do1, do2, do3);
   return result == 0 && io1[0] == 1;
  }

// "" for text that is not Base64.
string ZerkaBase64ToText(int client, string base64)
  {
   // The decoded text never has more UTF-16 units than the Base64 has characters.
   int capacity = StringLen(base64) + 1;
   string so1, so2 = "", so3 = "";
   StringInit(so1, capacity, 0);
   int io1[1], io2[1], io3[1];
   double do1[1], do2[1], do3[1];
   int result = lIOO0Io11o111OIOI0IO0IO1o("Base64UTF8ToUnicodeString", client, base64, "", "", capacity, 0, 0, 0, 0, 0,
                                          so1, so2, so3, io1, io2, io3, do1, do2, do3);
   if(result != 0)
      return "";
   return so1;
  }

// io2 and do2 carry two 16-bit halves each.
int ZerkaHighHalf(int packed)
  {
   return packed >> 16;
  }

// The low half, sign-extended.
int ZerkaLowHalf(int packed)
  {
   return ((packed & 0xFFFF) ^ 0x8000) - 0x8000;
  }

ZerkaNoteResult ZerkaNoteCommand(string command, int client, ZerkaNote &note)
  {
   // The reply holds the note's text as Base64: room for what the editor
   // lets a user type, or for the text given if that is longer.
   int textCapacity = StringLen(ZerkaTextToBase64(note.text)) + 1;
   if(textCapacity < ZERKA_NOTE_TEXT_CAPACITY)
      textCapacity = ZERKA_NOTE_TEXT_CAPACITY;
   string so1, so2, so3;
   StringInit(so1, textCapacity, 0);
   StringInit(so2, ZERKA_FONT_NAME_CAPACITY, 0);
   StringInit(so3, ZERKA_IMAGE_NAME_CAPACITY, 0);
   int io1[1], io2[1], io3[1];
   double do1[1], do2[1], do3[1];
   io1[0] = 0;
   int result = lIOO0Io11o111OIOI0IO0IO1o(command, client, ZerkaNoteXml(note), "", "",
                                          textCapacity, ZERKA_FONT_NAME_CAPACITY,
                                          ZERKA_IMAGE_NAME_CAPACITY, 0, 0, 0,
                                          so1, so2, so3, io1, io2, io3, do1, do2, do3);
   if(result == -1)
     {
      Print("ZerkaExtension: ", command, " refused the note, or the DLL has shown an error");
      return ZERKA_NOTE_REFUSED;
     }
   if(result == ZERKA_NOTE_VALID)
      return ZERKA_NOTE_DELETED;
   if(result != 0)
     {
      Print("ZerkaExtension: ", command, " failed with ", result);
      return ZERKA_NOTE_FAILED;
     }
   if(io1[0] == 0)
      return ZERKA_NOTE_CANCELLED;
   if((io1[0] & ZERKA_NOTE_VALID) == 0)
     {
      Print("ZerkaExtension: ", command, " gave no note");
      return ZERKA_NOTE_FAILED;
     }
   // An empty text is a deletion, never a reply: an empty one did not fit.
   if(StringLen(so1) == 0 && note.text != "")
     {
      Print("ZerkaExtension: the note's text did not fit the reply of ", command, "; the note is kept as it was");
      return ZERKA_NOTE_FAILED;
     }
   note.text = ZerkaBase64ToText(client, so1);
   note.fontName = so2;
   note.imageName = so3;
   note.bold = (io1[0] & 1) != 0;
   note.italic = (io1[0] & 2) != 0;
   note.anchor = (ZerkaAnchor)((io1[0] >> 2) & 15);
   note.x = ZerkaHighHalf(io2[0]);
   note.y = ZerkaLowHalf(io2[0]);
   note.textColor = ZerkaColorOfArgb(io3[0]);
   note.fontSize = do1[0];
   note.width = ZerkaHighHalf((int)do2[0]);
   note.height = ZerkaLowHalf((int)do2[0]);
   note.backColor = ZerkaColorOfArgb((int)do3[0]);
   return ZERKA_NOTE_DONE;
  }

// Shows the note editor over the chart; on ZERKA_NOTE_DONE the note holds
// what the user made of it and its pixels wait for ZerkaGetNotePixels.
ZerkaNoteResult ZerkaEditNote(int client, ZerkaNote &note)
  {
   return ZerkaNoteCommand("EditMultilineText", client, note);
  }

// Renders the note without showing anything; its pixels wait for ZerkaGetNotePixels.
ZerkaNoteResult ZerkaRenderNote(int client, ZerkaNote &note)
  {
   return ZerkaNoteCommand("RenderMultilineText", client, note);
  }

// The last rendered note's pixels, rows top to bottom, as 0xAARRGGBB for
// ResourceCreate. Pixels of the colour transparentKey get alpha 0.
bool ZerkaGetNotePixels(int client, int width, int height, uint &pixels[], bool clearAfter = true,
                        color transparentKey = clrNONE)
  {
   int count = width * height;
   if(count <= 0)
      return false;
   int buffer[];
   ArrayResize(buffer, count);
   string so1 = "", so2 = "", so3 = "";
   int io2[1], io3[1];
   double do1[1], do2[1], do3[1];
   int result = lIOO0Io11o111OIOI0IO0IO1o("GetLastRenderedImage", client, "", "", "", count, clearAfter ? 1 : 0,
                                          ZerkaTransparentKey(transparentKey), 0, 0, 0,
                                          so1, so2, so3, buffer, io2, io3, do1, do2, do3);
   if(result != 0)
      return false;
   ArrayResize(pixels, count);
   for(int i = 0; i < count; i++)
      pixels[i] = (uint)buffer[i];
   return true;
  }

//--- A note shown on a chart as a bitmap label.

// A label name of its own for each program instance, so that two notes on
// one chart keep their own labels: from the program's client, which the DLL
// gives no other program while it is loaded. A clock would not do: each
// program's GetMicrosecondCount counts from its own start.
string ZerkaNewNoteLabelName()
  {
   return "ZerkaNote_" + IntegerToString(ChartID()) + "_" + IntegerToString(ZerkaClient());
  }

// The label's image, where the label keeps it.
string ZerkaNoteResourceName(string labelName)
  {
   return "::" + labelName;
  }

// Puts the last rendered or edited note's pixels into the label on the
// program's chart, made when missing; the label takes the note's size and
// place. Pixels of transparentKey (clrNONE: none) show the chart.
bool ZerkaShowNoteLabel(int client, const ZerkaNote &note, string labelName, color transparentKey = clrNONE)
  {
   uint pixels[];
   string resource = ZerkaNoteResourceName(labelName);
   if(!ZerkaGetNotePixels(client, note.width, note.height, pixels, true, transparentKey))
     {
      Print("ZerkaExtension: the note's pixels could not be fetched");
      return false;
     }
   if(!ResourceCreate(resource, pixels, note.width, note.height, 0, 0, note.width, COLOR_FORMAT_ARGB_NORMALIZE))
     {
      Print("ZerkaExtension: the note's picture could not be made");
      return false;
     }
   if(ObjectFind(0, labelName) < 0)
     {
      ObjectCreate(0, labelName, OBJ_BITMAP_LABEL, 0, 0, 0);
      ObjectSetInteger(0, labelName, OBJPROP_CORNER, CORNER_LEFT_UPPER);
      ObjectSetString(0, labelName, OBJPROP_BMPFILE, 0, resource);
     }
   ObjectSetInteger(0, labelName, OBJPROP_XSIZE, note.width);
   ObjectSetInteger(0, labelName, OBJPROP_YSIZE, note.height);
   ObjectSetInteger(0, labelName, OBJPROP_XDISTANCE, note.x - ZerkaAnchorOffsetX(note.anchor, note.width));
   ObjectSetInteger(0, labelName, OBJPROP_YDISTANCE, note.y - ZerkaAnchorOffsetY(note.anchor, note.height));
   ChartRedraw();
   return true;
  }

void ZerkaRemoveNoteLabel(string labelName)
  {
   ObjectDelete(0, labelName);
   ResourceFree(ZerkaNoteResourceName(labelName));
   ChartRedraw();
  }

#endif
