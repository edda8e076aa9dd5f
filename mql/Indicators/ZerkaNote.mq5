//+------------------------------------------------------------------+
//| ZerkaNote                                                        |
//| Shows a text note on the chart as a picture drawn by the DLL.    |
//| Click the note to edit it: the editor lets you type, choose the  |
//| font and colours, move and resize it; deleting its text removes  |
//| the note. Settings that matter: the note's first text, place,    |
//| size, colours and font; TransparentBack leaves the chart visible |
//| through the note's back colour. The note lives as long as the    |
//| indicator. One source for both terminals: tools/install saves it |
//| as .mq4 for MQL4.                                                |
//+------------------------------------------------------------------+
#ifdef __MQL4__
#property strict
#endif
#property indicator_chart_window
#ifdef __MQL5__
#property indicator_buffers 0
#property indicator_plots 0
#endif

#include <ZerkaExtension.mqh>

input string NoteText = "Note";            // First text of the note
input int    NoteX = 40;                   // Left edge, chart pixels
input int    NoteY = 40;                   // Top edge, chart pixels
input int    NoteWidth = 260;              // Width, pixels
input int    NoteHeight = 90;              // Height, pixels
input color  NoteTextColor = clrBlack;     // Text colour
input color  NoteBackColor = clrLightYellow; // Back colour
input string NoteFont = "Arial";           // Font
input double NoteFontSize = 14;            // Font size, points
input bool   TransparentBack = false;      // Show the chart through the back colour

#define NOTE_OBJECT   "ZerkaNote"
#define NOTE_RESOURCE "::ZerkaNote"

int       noteClient = -1;
ZerkaNote note;

// Puts the pixels of the last rendered or edited note into the bitmap label.
bool ShowNote()
  {
   uint pixels[];
   color key = TransparentBack ? note.backColor : clrNONE;
   if(!ZerkaGetNotePixels(noteClient, note.width, note.height, pixels, true, key))
      return false;
   if(!ResourceCreate(NOTE_RESOURCE, pixels, note.width, note.height, 0, 0, note.width, COLOR_FORMAT_ARGB_NORMALIZE))
      return false;
   if(ObjectFind(0, NOTE_OBJECT) < 0)
     {
      ObjectCreate(0, NOTE_OBJECT, OBJ_BITMAP_LABEL, 0, 0, 0);
      ObjectSetInteger(0, NOTE_OBJECT, OBJPROP_CORNER, CORNER_LEFT_UPPER);
      ObjectSetString(0, NOTE_OBJECT, OBJPROP_BMPFILE, 0, NOTE_RESOURCE);
     }
   ObjectSetInteger(0, NOTE_OBJECT, OBJPROP_XDISTANCE, note.x - ZerkaAnchorOffsetX(note.anchor, note.width));
   ObjectSetInteger(0, NOTE_OBJECT, OBJPROP_YDISTANCE, note.y - ZerkaAnchorOffsetY(note.anchor, note.height));
   ChartRedraw();
   return true;
  }

void RemoveNote()
  {
   ObjectDelete(0, NOTE_OBJECT);
   ResourceFree(NOTE_RESOURCE);
   ChartRedraw();
  }

int OnInit()
  {
   noteClient = ZerkaOpen();
   if(noteClient < 0)
      return INIT_FAILED;
   ZerkaNoteDefaults(note);
   note.text = NoteText;
   note.x = NoteX;
   note.y = NoteY;
   note.width = NoteWidth;
   note.height = NoteHeight;
   note.textColor = NoteTextColor;
   note.backColor = NoteBackColor;
   note.fontName = NoteFont;
   note.fontSize = NoteFontSize;
   note.anchor = ZERKA_ANCHOR_TOP_LEFT;
   note.window = ZerkaChartWindow(ChartID());
   if(ZerkaRenderNote(noteClient, note) != ZERKA_NOTE_DONE || !ShowNote())
      return INIT_FAILED;
   return INIT_SUCCEEDED;
  }

void OnDeinit(const int reason)
  {
   RemoveNote();
  }

void OnChartEvent(const int id, const long &lparam, const double &dparam, const string &sparam)
  {
   if(id != CHARTEVENT_OBJECT_CLICK || sparam != NOTE_OBJECT)
      return;
   ZerkaNoteResult result = ZerkaEditNote(noteClient, note);
   if(result == ZERKA_NOTE_DONE)
      ShowNote();
   else if(result == ZERKA_NOTE_DELETED)
      RemoveNote();
  }

int OnCalculate(const int rates_total, const int prev_calculated, const datetime &time[], const double &open[],
                const double &high[], const double &low[], const double &close[], const long &tick_volume[],
                const long &volume[], const int &spread[])
  {
   return rates_total;
  }
