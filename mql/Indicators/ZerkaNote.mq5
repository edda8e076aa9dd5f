//+------------------------------------------------------------------+
//| ZerkaNote                                                        |
//| Shows a text note on the chart as a picture drawn by the DLL,    |
//| from its settings: the note's text, place, size, colours and     |
//| font; TransparentBack leaves the chart visible through the note's |
//| back colour. It only shows: an indicator must not block its      |
//| thread, so the note editor is in the Expert Advisor              |
//| ZerkaNoteEditor. Use this indicator on a chart that already runs |
//| an Expert Advisor. The note lives as long as the indicator.      |
//| One source for both terminals: tools/install saves it as .mq4    |
//| for MQL4.                                                        |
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

string    labelName;
ZerkaNote shownNote;

int OnInit()
  {
   int client = ZerkaClient();
   if(client < 0)
      return INIT_FAILED;
   ZerkaNoteDefaults(shownNote);
   shownNote.text = NoteText;
   shownNote.x = NoteX;
   shownNote.y = NoteY;
   shownNote.width = NoteWidth;
   shownNote.height = NoteHeight;
   shownNote.textColor = NoteTextColor;
   shownNote.backColor = NoteBackColor;
   shownNote.fontName = NoteFont;
   shownNote.fontSize = NoteFontSize;
   shownNote.anchor = ZERKA_ANCHOR_TOP_LEFT;
   shownNote.window = ZerkaChartWindow(ChartID());
   if(shownNote.window == 0)
     {
      Print("ZerkaNote: the chart's window is not known");
      return INIT_FAILED;
     }
   labelName = ZerkaNewNoteLabelName();
   if(ZerkaRenderNote(client, shownNote) != ZERKA_NOTE_DONE
      || !ZerkaShowNoteLabel(client, shownNote, labelName, TransparentBack ? shownNote.backColor : clrNONE))
      return INIT_FAILED;
   return INIT_SUCCEEDED;
  }

void OnDeinit(const int reason)
  {
   ZerkaRemoveNoteLabel(labelName);
  }

int OnCalculate(const int rates_total, const int prev_calculated, const datetime &time[], const double &open[],
                const double &high[], const double &low[], const double &close[], const long &tick_volume[],
                const long &volume[], const int &spread[])
  {
   return rates_total;
  }
