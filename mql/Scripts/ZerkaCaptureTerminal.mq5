//+------------------------------------------------------------------+
//| ZerkaCaptureTerminal                                             |
//| Saves a picture of the whole terminal window as the screen shows |
//| it, with the report of this chart's text objects beside it, on   |
//| the desktop. Nothing is resized: a window lying over the         |
//| terminal is in the picture too. Settings that matter: Folder and |
//| FileNameBase, PrintDescription (the date is drawn over this      |
//| chart's place in the picture) and WriteReport.                   |
//| One source for both terminals: tools/install saves it as .mq4    |
//| for MQL4.                                                        |
//+------------------------------------------------------------------+
#ifdef __MQL4__
#property strict
#endif
#property script_show_inputs

#include <ZerkaExtension.mqh>

input string Folder = ZERKA_FOLDER_DESKTOP;     // Folder ({Desktop}, {Symbol} and {Timeframe} are replaced)
input string FileNameBase = "ZerkaTerminal-";  // Start of the file names
input bool   PrintDescription = false;         // Draw the date over this chart
input bool   WriteReport = true;               // Write the report beside the picture

void OnStart()
  {
   int client = ZerkaClient();
   if(client < 0)
      return;
   ZerkaInitializeCaptureSettings(client, ZERKA_DATE_YMD_DOTS, ZERKA_WORDS_BUY_SELL, ZERKA_SPLIT_TAB,
                                  ZERKA_TRADE_FULL, _Digits, WriteReport);

   ZerkaCaptureOptions options;
   ZerkaCaptureDefaults(options);
   options.saveFolder = Folder;
   options.fileNameBase = FileNameBase;
   options.printDescription = PrintDescription;
   ZerkaAddViewport(options, ChartID());

   string settings = ZerkaChartTerminalCaptureXml(options, ChartID(), ZerkaChartTextsXml(ChartID()));
   if(!ZerkaCaptureTerminal(client, settings))
      Print("The terminal window was not captured");
  }
