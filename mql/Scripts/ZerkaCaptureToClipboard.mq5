//+------------------------------------------------------------------+
//| ZerkaCaptureToClipboard                                          |
//| Copies the picture of the chart it is dropped on to the          |
//| clipboard, with the report of the chart's text objects when      |
//| WithReport is on. Settings that matter: Horizontal (the picture  |
//| and report side by side, for pasting into chat programs),        |
//| WithReport and ShowMessage (a note once the copy is made).       |
//| One source for both terminals: tools/install saves it as .mq4    |
//| for MQL4.                                                        |
//+------------------------------------------------------------------+
#ifdef __MQL4__
#property strict
#endif
#property script_show_inputs

#include <ZerkaExtension.mqh>

input bool Horizontal = false;      // Horizontal clipboard layout
input bool WithReport = true;       // Copy the report text with the picture
input bool ShowMessage = true;      // Say when the picture is on the clipboard
input int  WaitAfterMaximize = 200; // Milliseconds to let the maximised chart redraw
input ZerkaPictureSource PictureSource = ZERKA_PICTURE_SCREEN; // The chart as the screen shows it, or rendered by the terminal
input int  PictureWidth = 1920;     // Width the terminal renders the chart at (0: the chart's own)
input int  PictureHeight = 1080;    // Height the terminal renders the chart at (0: the chart's own)

void OnStart()
  {
   int client = ZerkaClient();
   if(client < 0)
      return;
   ZerkaInitializeCaptureSettings(client, ZERKA_DATE_YMD_DOTS, ZERKA_WORDS_BUY_SELL, ZERKA_SPLIT_TAB,
                                  ZERKA_TRADE_FULL, _Digits, WithReport);

   ZerkaCaptureOptions options;
   ZerkaCaptureDefaults(options);
   options.saveFolder = Horizontal ? ZERKA_FOLDER_CLIPBOARD_H : ZERKA_FOLDER_CLIPBOARD;
   options.showImageCopiedToClipboardMessage = ShowMessage;
   options.waitAfterChartSizeChanged = WaitAfterMaximize;
   options.pictureSource = PictureSource;
   options.pictureWidth = PictureWidth;
   options.pictureHeight = PictureHeight;

   long charts[1];
   charts[0] = ChartID();
   if(!ZerkaCaptureChartList(client, options, charts, 1, ""))
      Print("The chart was not copied");
  }
