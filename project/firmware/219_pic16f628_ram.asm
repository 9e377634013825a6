; Память данных -----------------------------------------------------------------------------------

TmpW                    EQU 0x20        ; Состояние W
TmpSTATUS               EQU 0x21        ; Состояние STATUS
Flags                   EQU 0x22        ; Флаги состояния
Ports                   EQU 0x23        ; Состояние входных портов
SensCnt                 EQU 0x24        ; Счетчик фильтра датчика Холла
SectorCnt               EQU 0x25        ; Счетчик сектора
LastSectorCnt           EQU 0x26        ; Сохраненное значение счетчика сектора
SparkTime               EQU 0x27        ; Определяет момент искрообразования
CoilCnt_0               EQU 0x28        ; Двухбайтный счетчик включения катушки
CoilCnt_1               EQU 0x29
CoilOffCnt_0            EQU 0x2A        ; Двухбайтный счетчик отключения катушки при простое
CoilOffCnt_1            EQU 0x2B
Func1Cnt                EQU 0x2C        ; Счетчик фильтра на входе FUNC1
Func2Cnt                EQU 0x2D        ; Счетчик фильтра на входе FUNC2
Select1Cnt              EQU 0x2E        ; Счетчик фильтра на входе SELECT1
Select2Cnt              EQU 0x2F        ; Счетчик фильтра на входе SELECT2
WarmingCnt              EQU 0x30        ; Счетчик прогрева свечей
PredictedCnt            EQU 0x31        ; Предсказанная длительность следующего прохода
Threshold               EQU 0x32        ; Порог прироста длительности прохода




; Битовые переменные ------------------------------------------------------------------------------

#define bLastState          Flags,0     ; Последнее состояние сигнала датчика Холла
#define bOverflow           Flags,1     ; Переполнение счетчика
#define bCoilOff            Flags,2     ; Отключение катушки при простое
#define bEngineStop         Flags,3     ; Отключение двигателя
#define bOverrun1           Flags,4     ; Срабатывание ограничения оборотов по функции 1
#define bOverrun2           Flags,5     ; Срабатывание ограничения оборотов по функции 2
#define COIL_HOLD_FLAGS     0x3C        ; bCoilOff, bEngineStop, bOverrun1, bOverrun2: катушка не включается

#define bSens               Ports,1     ; Состояние сигнала датчика Холла после программного фильтра
#define bFunc1_n            Ports,4     ; Включение дополнительной функции 1
#define bFunc2_n            Ports,5     ; Включение дополнительной функции 2
#define bSelect1_n          Ports,6     ; Выбор характеристики УОЗ 1
#define bSelect2_n          Ports,7     ; Выбор характеристики УОЗ 2




