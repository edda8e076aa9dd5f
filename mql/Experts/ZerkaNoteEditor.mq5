//+------------------------------------------------------------------+
//| ZerkaNoteEditor                                                  |
//| A text note on the chart that you edit: click the note to open   |
//| the editor, where you type, choose the font and colours, move    |
//| and resize it; deleting its text removes the note. An Expert     |
//| Advisor, because the editor waits for you: an indicator must not |
//| block its thread (the indicator ZerkaNote only shows a note).    |
//| Settings that matter: the note's first text, place, size,        |
//| colours and font; TransparentBack leaves the chart visible       |
//| through the note's back colour. The note lives as long as the    |
//| Expert Advisor runs on the chart: a change of timeframe or of    |
//| its settings starts it again from its settings.                  |
//| One source for both terminals: tools/install saves it as .mq4    |
//| for MQL4.                                                        |
//+------------------------------------------------------------------+
#ifdef __MQL4__
#property strict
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
ZerkaNote editedNote;

color TransparentKey()
  {
   return TransparentBack ? editedNote.backColor : clrNONE;
  }

int OnInit()
  {
   int client = ZerkaClient();
   if(client < 0)
      return INIT_FAILED;
   ZerkaNoteDefaults(editedNote);
   editedNote.text = NoteText;
   editedNote.x = NoteX;
   editedNote.y = NoteY;
   editedNote.width = NoteWidth;
   editedNote.height = NoteHeight;
   editedNote.textColor = NoteTextColor;
   editedNote.backColor = NoteBackColor;
   editedNote.fontName = NoteFont;
   editedNote.fontSize = NoteFontSize;
   editedNote.anchor = ZERKA_ANCHOR_TOP_LEFT;
   editedNote.window = ZerkaChartWindow(ChartID());
   if(editedNote.window == 0)
     {
      Print("ZerkaNoteEditor: the chart's window is not known");
      return INIT_FAILED;
     }
   labelName = ZerkaNewNoteLabelName();
   if(ZerkaRenderNote(client, editedNote) != ZERKA_NOTE_DONE
      || !ZerkaShowNoteLabel(client, editedNote, labelName, TransparentKey()))
      return INIT_FAILED;
   return INIT_SUCCEEDED;
  }

void OnDeinit(const int reason)
  {
   ZerkaRemoveNoteLabel(labelName);
  }

void OnTick()
  {
  }

void OnChartEvent(const int id, const long &lparam, const double &dparam, const string &sparam)
  {
   if(id != CHARTEVENT_OBJECT_CLICK || sparam != labelName)
      return;
   int client = ZerkaClient();
   ZerkaNoteResult result = ZerkaEditNote(client, editedNote);
   if(result == ZERKA_NOTE_DONE)
      ZerkaShowNoteLabel(client, editedNote, labelName, TransparentKey());
   else if(result == ZERKA_NOTE_DELETED)
      ZerkaRemoveNoteLabel(labelName);
  }
